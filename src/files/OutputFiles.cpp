#include "files/OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

// errno cleared before the write or flush: a stream that fails without a
// system error still says something.
std::string standardOutputFailure()
{
	return std::string("cannot write standard output: ")
		+ (errno ? std::strerror(errno) : "a write failed");
}

} // end anonymous namespace

std::string writeStandardOutput(const std::string& bytes)
{
	errno = 0;
	return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()
		? "" : standardOutputFailure();
}

std::string flushStandardOutput()
{
	errno = 0; // the last failed write, if the flush meets one, says why
	if (std::fflush(stdout) != 0 || std::ferror(stdout))
		return standardOutputFailure();
	return "";
}

std::string writeOutput(const std::string& path, const std::string& bytes)
{
	if (path == StandardOutputName)
		return writeStandardOutput(bytes);
	AtomicFiles files(true);
	const std::string reason = files.add(path, bytes);
	return reason.empty() ? files.commit() : reason;
}

std::string writeNewOutput(const std::function<std::string(unsigned count)>& nameFor,
	const std::string& bytes, std::string& path)
{
	for (unsigned count = 1; count <= MaxNewOutputNames; ++count)
	{
		path = nameFor(count);
		AtomicFiles file(true);
		file.neverReplace();
		std::string reason = file.add(path, bytes); // a name taken is passed over unwritten
		if (reason.empty())
			reason = file.commit();
		if (!file.taken())
			return reason;
	}
	return "cannot write " + path + ": it and the " + std::to_string(MaxNewOutputNames - 1)
		+ " names before it are taken";
}
