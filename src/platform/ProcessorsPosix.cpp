// The processors this process is given on Linux: its affinity mask, and the
// CPU quota of its cgroup v2 and those above it.

#include "platform/Platform.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>

namespace platform
{

unsigned affinityProcessors()
{
	// a set as large as the kernel's: it refuses a smaller one with EINVAL
	for (int size = 1024; size <= (1 << 20); size *= 2)
	{
		cpu_set_t* set = CPU_ALLOC(size);
		if (!set)
			return 0;
		const size_t bytes = CPU_ALLOC_SIZE(size);
		const bool read = sched_getaffinity(0, bytes, set) == 0;
		const int error = errno;
		const int count = read ? CPU_COUNT_S(bytes, set) : 0;
		CPU_FREE(set);
		if (read)
			return static_cast<unsigned>(count);
		if (error != EINVAL)
			return 0;
	}
	return 0;
}

namespace
{

// A field of /proc/self/mountinfo with the kernel's octal escapes (\040 for a
// space) undone.
std::string mountField(const std::string& field)
{
	std::string out;
	for (size_t i = 0; i < field.size(); ++i)
	{
		if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
			&& field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7')
		{
			out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
			i += 3;
		}
		else
			out += field[i];
	}
	return out;
}

// Processors cpu.max's "QUOTA PERIOD" allows, rounded up; 0 for "max", or
// for anything else than two whole numbers.
unsigned quotaOf(const std::string& path)
{
	std::ifstream in(path);
	std::string quota, period, more;
	if (!(in >> quota >> period) || (in >> more))
		return 0;
	const auto number = [](const std::string& t, unsigned long long& v) {
		if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos)
			return false;
		v = std::stoull(t);
		return true;
	};
	unsigned long long q = 0, p = 0;
	if (!number(quota, q) || !number(period, p) || p == 0 || q == 0)
		return 0;
	const unsigned long long n = (q + p - 1) / p;
	return static_cast<unsigned>(std::min<unsigned long long>(n, UINT_MAX));
}

} // end anonymous namespace

unsigned quotaProcessors(const std::string& root)
{
	// where cgroup v2 is mounted, and which cgroup the mount's top is
	std::ifstream mounts(root + "/proc/self/mountinfo");
	std::string line, mountPoint, mountRoot;
	while (std::getline(mounts, line))
	{
		const size_t dash = line.find(" - ");
		if (dash == std::string::npos || line.compare(dash + 3, 8, "cgroup2 ") != 0)
			continue;
		std::istringstream fields(line.substr(0, dash));
		std::string id, parent, device;
		if (fields >> id >> parent >> device >> mountRoot >> mountPoint)
		{
			mountRoot = mountField(mountRoot);
			mountPoint = mountField(mountPoint);
			break;
		}
		mountPoint.clear();
	}
	if (mountPoint.empty())
		return 0;

	// the process's cgroup in the unified hierarchy: the line "0::PATH"
	std::ifstream groups(root + "/proc/self/cgroup");
	std::string group;
	while (std::getline(groups, line))
		if (line.compare(0, 3, "0::") == 0)
		{
			group = line.substr(3);
			break;
		}
	if (group.empty() || group[0] != '/' || group.find("/..") != std::string::npos)
		return 0;
	if (mountRoot != "/")
	{
		if (group.compare(0, mountRoot.size(), mountRoot) != 0
			|| (group.size() > mountRoot.size() && group[mountRoot.size()] != '/'))
			return 0; // a cgroup this mount does not show
		group = group.substr(mountRoot.size());
	}

	// its own cpu.max and those of the cgroups above it: the least holds
	unsigned least = 0;
	const std::string top = root + (mountPoint == "/" ? "" : mountPoint);
	for (std::string at = group;; at = at.substr(0, at.find_last_of('/')))
	{
		while (!at.empty() && at.back() == '/')
			at.pop_back();
		const unsigned n = quotaOf(top + at + "/cpu.max");
		if (n > 0 && (least == 0 || n < least))
			least = n;
		if (at.empty())
			break;
	}
	return least;
}

} // end namespace platform
