// The processors this process is given on Windows: its affinity mask.

#include "platform/Platform.h"

#include <windows.h>

#include <string>

namespace platform
{

unsigned affinityProcessors()
{
	DWORD_PTR mine = 0, system = 0;
	if (!GetProcessAffinityMask(GetCurrentProcess(), &mine, &system))
		return 0;
	unsigned count = 0;
	for (; mine; mine &= mine - 1)
		++count;
	return count;
}

unsigned quotaProcessors(const std::string&)
{
	return 0; // a job object's rate limit is not read: no system here sets one for these programs
}

} // end namespace platform
