/*
 * Passes bytes to a descriptor until the first failure sets Reason; write and seek then do
 * nothing, so a caller can check once, at close().
 */
#include "CPosixWriteFile.h"
#include "Platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

CPosixWriteFile::CPosixWriteFile(const irr::io::path& fileName)
	: FileName(fileName),
	  Fd(platform::openForWriting(fileName.c_str())) // binary, not through a link
{
	if (Fd < 0)
		failed(errno);
}

CPosixWriteFile::~CPosixWriteFile()
{
	// The result is lost here; call close() first to learn of a failure.
	close();
}

irr::s32 CPosixWriteFile::write(const void* buffer, irr::u32 sizeToWrite)
{
	if (Fd < 0 || Reason)
		return 0;
	const char* p = static_cast<const char*>(buffer);
	irr::u32 left = sizeToWrite;
	while (left > 0)
	{
		const ssize_t n = ::write(Fd, p, left);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
		{
			// A return of 0 sets no errno, so EIO stands in.
			failed(n < 0 ? errno : EIO);
			break;
		}
		p += n;
		left -= static_cast<irr::u32>(n);
	}
	// If 60 of 100 bytes went out before the failure, this returns 60.
	return static_cast<irr::s32>(sizeToWrite - left);
}

bool CPosixWriteFile::seek(long finalPos, bool relativeMovement)
{
	if (Fd < 0 || Reason)
		return false;
	if (::lseek(Fd, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) < 0)
	{
		failed(errno);
		return false;
	}
	return true;
}

long CPosixWriteFile::getPos() const
{
	return Fd < 0 ? -1 : static_cast<long>(::lseek(Fd, 0, SEEK_CUR));
}

const irr::io::path& CPosixWriteFile::getFileName() const
{
	return FileName;
}

bool CPosixWriteFile::close()
{
	if (Fd >= 0)
	{
		if (::close(Fd) != 0)
			failed(errno);
		// Dropped even after a failed close, so the destructor cannot close a reused number.
		Fd = -1;
	}
	return good();
}

void CPosixWriteFile::failed(int error)
{
	if (!Reason)
		Reason = error ? error : EIO;
}
