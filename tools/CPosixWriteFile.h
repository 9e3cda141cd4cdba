// CPosixWriteFile: an engine write file straight on a file descriptor.

#ifndef SELVARINTH_C_POSIX_WRITE_FILE_H
#define SELVARINTH_C_POSIX_WRITE_FILE_H

#include <IWriteFile.h>

//! Writes through to the system with no buffer of its own, so a full disk or
//! a failing device shows at the write that meets it, and keeps the system's
//! reason (errno) for the first failure.
class CPosixWriteFile : public irr::io::IWriteFile
{
public:
	//! Opens an existing file (a temporary made for it) and empties it.
	explicit CPosixWriteFile(const irr::io::path& fileName);
	~CPosixWriteFile() override;

	irr::s32 write(const void* buffer, irr::u32 sizeToWrite) override;
	bool seek(long finalPos, bool relativeMovement = false) override;
	long getPos() const override;
	const irr::io::path& getFileName() const override;

	//! True while no open, write, seek or close has failed.
	bool good() const { return Reason == 0; }
	//! The errno of the first failure, 0 when there was none.
	int reason() const { return Reason; }
	//! Closes the file; false (and reason() set) when that or anything before it failed.
	bool close();

private:
	void failed(int error);

	irr::io::path FileName;
	int Fd;
	int Reason = 0;
};

#endif
