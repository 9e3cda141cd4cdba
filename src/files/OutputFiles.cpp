#include "files/OutputFiles.h"

#include "platform/Platform.h"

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

namespace
{

// The sink is written on whichever core's turn it is, and errno is that
// core's own: it is read where it is set.
std::string writeEncoded(const std::function<std::string(OutputSink sink)>& encode, const OutputSink& write)
{
	int refused = 0;
	const std::string reason = encode([&](const unsigned char* data, size_t size) {
		errno = 0;
		if (write(data, size))
			return true;
		refused = errno;
		return false;
	});
	return refused ? std::string(std::strerror(refused)) : reason;
}

} // end anonymous namespace

std::string writeStreamedOutput(const std::string& path, const std::function<std::string(OutputSink sink)>& encode)
{
	if (path == StandardOutputName)
	{
		const std::string reason = writeEncoded(encode, [](const unsigned char* data, size_t size) {
			return std::fwrite(data, 1, size, stdout) == size;
		});
		return reason.empty() ? "" : "cannot write standard output: " + reason;
	}
	AtomicFiles file(true);
	std::string reason = file.add(path, [&](int fd) {
		return writeEncoded(encode, [fd](const unsigned char* data, size_t size) {
			return platform::writeFully(fd, data, size);
		});
	});
	return reason.empty() ? file.commit() : reason;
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
