#include "options/SeedList.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

using irr::u32;

namespace
{

const char* const SeedRange = "a seed is a whole number from 0 to 4294967295";

// Lines taken one at a time as the bytes come, each held no longer than
// MaxListLine: the first field of each is a seed, a comment, the header
// or nothing.
class SeedLines
{
public:
	SeedLines(const std::string& name, std::vector<u32>& seeds) : Name(name), Seeds(seeds) {}

	// False once a line is refused; reason() says why.
	bool feed(const char* data, std::size_t size)
	{
		for (std::size_t i = 0; i < size && Reason.empty(); ++i)
		{
			const char c = data[i];
			if (c == '\n')
				endLine();
			else if (c == '\0')
				refuse("a NUL byte: this is no text file");
			else if (Line.size() >= MaxListLine)
				refuse("a line of more than " + std::to_string(MaxListLine) + " bytes");
			else
				Line += c;
		}
		return Reason.empty();
	}

	// The last line, unended, and whether there was any seed at all.
	std::string finish()
	{
		if (Reason.empty() && !Line.empty())
			endLine();
		if (Reason.empty() && Seeds.empty())
			Reason = Name + ": no seeds in it (" + SeedRange + ", one a line)";
		return Reason;
	}

	const std::string& reason() const { return Reason; }

private:
	void refuse(const std::string& why)
	{
		Reason = Name + ":" + std::to_string(Number + 1) + ": " + why;
	}

	void endLine()
	{
		if (!Line.empty() && Line.back() == '\r')
			Line.pop_back(); // a line ended CRLF
		if (Number == 0 && Line.compare(0, 3, "\xEF\xBB\xBF") == 0)
			Line.erase(0, 3); // the byte order mark some editors begin a file with
		readLine();
		Line.clear();
		++Number;
	}

	void readLine()
	{
		std::size_t start = Line.find_first_not_of(" \t");
		if (start == std::string::npos || Line[start] == '#')
			return; // blank, or a comment
		const std::size_t end = std::min(Line.find_first_of(" \t", start), Line.size());
		const std::string field = Line.substr(start, end - start);
		if (field == "seed")
			return; // a finder's header
		unsigned long long value = 0;
		bool digits = !field.empty();
		for (std::size_t k = 0; digits && k < field.size() && value <= 0xffffffffull; ++k)
		{
			digits = field[k] >= '0' && field[k] <= '9';
			if (digits)
				value = value * 10 + static_cast<unsigned>(field[k] - '0');
		}
		if (!digits || value > 0xffffffffull)
		{
			const std::string shown = field.size() > 40 ? field.substr(0, 40) + "..." : field;
			refuse("'" + shown + "' is no seed: " + (digits ? "more than 4294967295" : SeedRange));
			return;
		}
		if (Seeds.size() >= MaxListSeeds)
		{
			refuse("more than " + std::to_string(MaxListSeeds) + " seeds, the most a list may have");
			return;
		}
		Seeds.push_back(static_cast<u32>(value));
	}

	const std::string& Name;
	std::vector<u32>& Seeds;
	std::string Line;
	unsigned long long Number = 0; // lines ended so far
	std::string Reason;
};

} // end anonymous namespace

std::string readSeedText(const std::string& name, const std::string& text, std::vector<u32>& seeds)
{
	seeds.clear();
	SeedLines lines(name, seeds);
	lines.feed(text.data(), text.size());
	const std::string reason = lines.finish();
	if (!reason.empty())
		seeds.clear();
	return reason;
}

std::string readSeedList(const std::string& path, std::vector<u32>& seeds)
{
	seeds.clear();
	const int fd = platform::openForReading(path.c_str());
	if (fd < 0)
		return "cannot read " + path + ": " + std::strerror(errno);
	SeedLines lines(path, seeds);
	static const std::size_t BufferBytes = 64 * 1024;
	std::vector<char> buffer(BufferBytes);
	unsigned long long total = 0;
	std::string reason;
	for (;;)
	{
		errno = 0;
		const long long got = platform::readFully(fd, buffer.data(), buffer.size());
		if (got < 0)
		{
			reason = "cannot read " + path + ": " + std::strerror(errno ? errno : EIO);
			break;
		}
		total += static_cast<unsigned long long>(got);
		if (total > MaxListBytes)
		{
			reason = path + ": more than " + std::to_string(MaxListBytes >> 30)
				+ " GiB, more than a list may have";
			break;
		}
		if (!lines.feed(buffer.data(), static_cast<std::size_t>(got)))
			break;
		if (static_cast<std::size_t>(got) < buffer.size())
			break; // the end of the file
	}
	platform::closeFile(fd);
	if (reason.empty())
		reason = lines.finish();
	if (!reason.empty())
		seeds.clear();
	return reason;
}
