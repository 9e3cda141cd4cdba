// CStringWriteFile: an engine write file that keeps its bytes in memory.

#ifndef SELVARINTH_C_STRING_WRITE_FILE_H
#define SELVARINTH_C_STRING_WRITE_FILE_H

#include <IWriteFile.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

//! Bytes kept whole in memory, for the tests and benchmarks of the terrain writers.
class CStringWriteFile : public irr::io::IWriteFile
{
public:
	CStringWriteFile(const irr::io::path& fileName, std::string& bytes)
		: FileName(fileName), Bytes(bytes)
	{
	}

	irr::s32 write(const void* buffer, irr::u32 sizeToWrite) override
	{
		const size_t n = std::min<size_t>(sizeToWrite, 0x7fffffff); // what an s32 can count
		// the engine's writers call this from libpng's C code, which no
		// exception may cross: a short write fails the writer instead
		try
		{
			if (Bytes.size() < Pos + n)
				Bytes.resize(Pos + n);
		}
		catch (const std::bad_alloc&)
		{
			OutOfMemory = true;
			return 0;
		}
		if (n)
			std::memcpy(&Bytes[Pos], buffer, n);
		Pos += n;
		return static_cast<irr::s32>(n);
	}

	bool seek(long finalPos, bool relativeMovement = false) override
	{
		const long to = relativeMovement ? getPos() + finalPos : finalPos;
		if (to < 0)
			return false;
		Pos = static_cast<size_t>(to);
		return true;
	}

	long getPos() const override { return static_cast<long>(Pos); }
	const irr::io::path& getFileName() const override { return FileName; }

	//! Whether a write failed for want of memory.
	bool outOfMemory() const { return OutOfMemory; }

private:
	irr::io::path FileName;
	std::string& Bytes;
	size_t Pos = 0;
	bool OutOfMemory = false;
};

#endif
