// CDescriptorWriteFile: an engine write file over an open file descriptor,
// through the platform layer.

#ifndef SELVARINTH_C_DESCRIPTOR_WRITE_FILE_H_INCLUDED
#define SELVARINTH_C_DESCRIPTOR_WRITE_FILE_H_INCLUDED

#include "platform/Platform.h"

#include <IWriteFile.h>

#include <cerrno>

//! Writes straight into fd, which stays open: a temporary of a file set.
class CDescriptorWriteFile : public irr::io::IWriteFile
{
public:
	CDescriptorWriteFile(const irr::io::path& fileName, int fd) : FileName(fileName), Fd(fd) {}

	irr::s32 write(const void* buffer, irr::u32 sizeToWrite) override
	{
		const irr::u32 n = sizeToWrite > 0x7fffffffu ? 0x7fffffffu : sizeToWrite; // what an s32 counts
		if (!platform::writeFully(Fd, buffer, n))
		{
			Failure = errno;
			return 0;
		}
		Pos += n;
		return static_cast<irr::s32>(n);
	}

	bool seek(long finalPos, bool relativeMovement = false) override
	{
		const long long to = relativeMovement ? Pos + finalPos : finalPos;
		if (to < 0 || !platform::seekFile(Fd, to))
			return false;
		Pos = to;
		return true;
	}

	long getPos() const override { return static_cast<long>(Pos); }
	const irr::io::path& getFileName() const override { return FileName; }

	//! The errno of the first write the system refused, or 0.
	int failure() const { return Failure; }

private:
	irr::io::path FileName;
	int Fd;
	long long Pos = 0;
	int Failure = 0;
};

#endif
