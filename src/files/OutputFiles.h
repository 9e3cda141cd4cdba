// OutputFiles: the one way the programs put what they make into files or onto
// standard output.

#ifndef SELVARINTH_OUTPUT_FILES_H_INCLUDED
#define SELVARINTH_OUTPUT_FILES_H_INCLUDED

#include "files/AtomicFiles.h"

#include <cstddef>
#include <functional>
#include <string>

//! The name that stands for standard output.
const char* const StandardOutputName = "-";

//! bytes onto standard output, whole; "" or "cannot write standard output: " and the reason.
std::string writeStandardOutput(const std::string& bytes);

//! Everything printed so far onto standard output; "" or the reason, as writeStandardOutput's.
std::string flushStandardOutput();

//! bytes into the file path, which appears whole or not at all (an old one kept on
//! failure), or onto standard output for "-"; "" or the reason.
std::string writeOutput(const std::string& path, const std::string& bytes);

//! Where a streamed output's bytes go: false, with errno set, where the system refuses them.
using OutputSink = std::function<bool(const unsigned char* data, size_t size)>;

//! What encode streams into the sink it is given, into the file path as
//! writeOutput puts bytes there (through a temporary, so that even the largest
//! never lies whole in memory), or onto standard output for "-". encode returns
//! "" or its own reason; "" or the reason, the system's own words where the
//! sink was refused.
std::string writeStreamedOutput(const std::string& path, const std::function<std::string(OutputSink sink)>& encode);

//! How many names writeNewOutput tries before it gives up.
const unsigned MaxNewOutputNames = 10000;

//! bytes into a new file, whole or not at all, under the first of nameFor(1),
//! nameFor(2), ... where no entry of any kind lies (a link is never followed),
//! and never replacing one: another writer taking the name meanwhile moves
//! it on to the next. The name tried last in path; "" or the reason.
std::string writeNewOutput(const std::function<std::string(unsigned count)>& nameFor,
	const std::string& bytes, std::string& path);

//! Each file of list (records with Path and Bytes) into place, all or none of
//! them; "" or the reason. Every file but the one named given, which the
//! user typed, is a name derived from it: never written through a link.
template <typename List>
std::string writeOutputs(const List& list, const std::string& given)
{
	AtomicFiles files(list.size() == 1);
	for (const auto& file : list)
	{
		const std::string reason = files.add(file.Path, file.Bytes, file.Path != given);
		if (!reason.empty())
			return reason;
	}
	return files.commit();
}

#endif
