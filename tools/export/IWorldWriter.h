// IWorldWriter: one export format, behind the interface every format shares.

#ifndef SELVARINTH_I_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_I_WORLD_WRITER_H_INCLUDED

#include <string>
#include <vector>

class WorldMesh;

//! One file of an export: where it goes and its whole content.
struct ExportFile
{
	std::string Path;
	std::string Bytes;
};

//! Turns the world into the files of one format. A writer touches no disk:
//! the caller puts every file under a temporary name and renames them all
//! into place once each is complete.
class IWorldWriter
{
public:
	virtual ~IWorldWriter() {}

	//! Appends the file for path, and its companions beside it, to files; "" or why the world cannot be put into this format.
	virtual std::string writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) = 0;

	//! Whether the format carries the atlas, so that it must be read first.
	virtual bool usesAtlas() const { return false; }

	//! Why a file that path's set names in its text (a companion) cannot be
	//! named there safely, or "" when all can; writeWorld fails on such a path.
	/** The default is for formats that name no file, or escape every name. */
	virtual std::string nameRefusal(const std::string& path) const
	{
		(void)path;
		return "";
	}
};

#endif
