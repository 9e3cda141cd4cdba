// selvarinth-world: shows a generated world without a display. It builds the
// real world map node on the engine's null driver and prints its grid and
// mesh as a summary, as text art, as a top-down picture or as a full dump,
// and writes it out as a model or a heightmap for other programs.

#include "scene/AtlasFile.h"
#include "files/AtomicFiles.h"
#include "files/OutputFiles.h"
#include "platform/Platform.h"
#include "platform/Printable.h"
#include "platform/ProgramMessage.h"
#include "scene/CWorldMapSceneNode.h"
#include "find/FindCommand.h"
#include "views/ContactSheet.h"
#include "options/SeedList.h"
#include "views/MapPicture.h"
#include "options/OptionTable.h"
#include "world/ParallelChunks.h"
#include "terrain/TerrainCommand.h"
#include "export/WorldMesh.h"
#include "options/WorldOptions.h"
#include "views/WorldText.h"
#include "export/WorldWriters.h"

#include <irrlicht.h>


#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace irr;

namespace
{

const char* const Program = "selvarinth-world";

const long MaxScale = 32; // 3200 x 3200 pixels; more only costs memory and time
const long DefaultScale = 8;
const long DefaultGalleryScale = 2; // a default world 200 pixels a side, a few dozen of them on a screen
const unsigned long long MaxColumns = 4096;
// The most pixels a picture may have, 16384 x 16384 (768 MiB of RGB): at
// least one a block at every --size, and a 4096 x 4096 world at --scale 4.
const unsigned long long MaxPicturePixels = 16384ull * 16384ull;

// Whether the program was started with standard output closed: the heights
// a heightmap prints then reach no one, and the files are what was asked for.
bool StandardOutputClosed = false;


// Each command's bit, for the options that belong to some commands only.
enum
{
	CMD_SUMMARY = 1 << 0,
	CMD_ASCII = 1 << 1,
	CMD_PNG = 1 << 2,
	CMD_DUMP = 1 << 3,
	CMD_EXPORT = 1 << 4,
	CMD_HEIGHTMAP = 1 << 5,
	CMD_TYPEMAP = 1 << 6,
	CMD_SPLATMAP = 1 << 7,
	CMD_FIND = 1 << 8,
	CMD_GALLERY = 1 << 9,
	CMD_TERRAIN = CMD_HEIGHTMAP | CMD_TYPEMAP | CMD_SPLATMAP
};

enum { OPT_COLOR = 1, OPT_SCALE, OPT_ATLAS, OPT_SOLID, OPT_FORMAT, OPT_QUIET, OPT_HELP, OPT_VERSION,
	OPT_RESOLUTION, OPT_SEABED, OPT_TILES, OPT_BLEND,
	OPT_WHERE, OPT_FROM, OPT_TO, OPT_COUNT, OPT_SHOW, OPT_SHARD, OPT_OUTPUT, OPT_RESUME, OPT_THREADS, OPT_ISA, OPT_MERGE,
	OPT_SEED_LIST, OPT_COLUMNS };

// The tool's own options. The parser's table has the world options after
// them, so "--s" may be "--scale, --solid or --seed" in that order; --help
// lists the world options first, as the usage line does. A command's options
// (Commands) appear in its line of --help, in this order; those with help
// lines of their own also under "options:".
const std::vector<OptionRow> ToolOptions = {
	{OPT_COLOR, "color", 0, EOV_NONE, nullptr, 0, 0, nullptr, CMD_ASCII, false},
	{OPT_SCALE, "scale", 0, EOV_NUMBER, "N", 1, MaxScale, nullptr, CMD_PNG | CMD_GALLERY, false},
	{OPT_ATLAS, "atlas", 0, EOV_FILE, "FILE", 0, 0,
		"the tile atlas; by default background.png beside the\n"
		"program, then the one installed for it\n"
		"(../share/selvarinth), then the working directory's",
		CMD_PNG | CMD_EXPORT | CMD_TYPEMAP | CMD_GALLERY, false},
	{OPT_SOLID, "solid", 0, EOV_NONE, nullptr, 0, 0, nullptr, CMD_EXPORT, false},
	{OPT_FORMAT, "format", 0, EOV_TEXT, "F", 0, 0, nullptr, CMD_EXPORT, false},
	{OPT_QUIET, "quiet", 'q', EOV_NONE, nullptr, 0, 0,
		"nothing on standard error unless something fails", AllCommands, false},
	{OPT_HELP, "help", 'h', EOV_NONE, nullptr, 0, 0, "print this text", AllCommands, true},
	{OPT_VERSION, "version", 0, EOV_NONE, nullptr, 0, 0, "print the version", AllCommands, true},
	{OPT_RESOLUTION, "resolution", 0, EOV_TEXT, "N|WxH", 0, 0,
		"pixels of a terrain map, 2 to 8193 a side (default 101,\n"
		"one a grid corner), sampled on the mesh's triangles", CMD_TERRAIN, false},
	{OPT_SEABED, "seabed", 0, EOV_NONE, nullptr, 0, 0,
		"the ground under the sea and lakes, not their flat surface", CMD_HEIGHTMAP, false},
	{OPT_TILES, "tiles", 0, EOV_TEXT, "CxR", 0, 0,
		"C x R tiles NAME_X_Y.EXT sharing their border pixels", CMD_TERRAIN, false},
	{OPT_BLEND, "blend", 0, EOV_NUMBER, "R", 0, MaxBlend,
		"blocks over which the splat weights blend (0 to 16)", CMD_SPLATMAP, false},
	{OPT_WHERE, "where", 0, EOV_TEXT, "EXPR", 0, 0,
		"the worlds find keeps: comparisons (< <= > >= == !=) of\n"
		"measures and numbers under + - *, joined by && || ! (and,\n"
		"or, not) and parentheses; every world without it", CMD_FIND, false},
	{OPT_FROM, "from", 0, EOV_NUMBER, "N", 0, 0xffffffffull,
		"the first seed find searches (default 0) or gallery draws", CMD_FIND | CMD_GALLERY, false},
	{OPT_TO, "to", 0, EOV_NUMBER, "M", 0, 0xffffffffull, "the last (find's default 4294967295)",
		CMD_FIND | CMD_GALLERY, false},
	{OPT_COUNT, "count", 0, EOV_NUMBER, "K", 1, 0xffffffffull, "stop after K hits", CMD_FIND, false},
	{OPT_SHOW, "show", 0, EOV_TEXT, "M1,M2", 0, 0, "measures printed beside the query's", CMD_FIND, false},
	{OPT_SHARD, "shard", 0, EOV_TEXT, "I/N", 0, 0,
		"the I-th (from 0) of N nearly equal parts of the range", CMD_FIND, false},
	{OPT_OUTPUT, "output", 0, EOV_FILE, "FILE", 0, 0, "find's hits into FILE, written atomically", CMD_FIND, false},
	{OPT_RESUME, "resume", 0, EOV_NONE, nullptr, 0, 0,
		"keep a checkpoint FILE.checkpoint and go on from it", CMD_FIND, false},
	{OPT_THREADS, "threads", 0, EOV_NUMBER, "N", 1, MostWorkers,
		"cores find searches on (default: every one given)", CMD_FIND, false},
	{OPT_ISA, "isa", 0, EOV_TEXT, "ISA", 0, 0,
		"auto, scalar, sse2, avx2 or avx512: the vectors find\n"
		"smooths many worlds at once in (default auto, the best);\n"
		"scalar: one world at a time, the reference", CMD_FIND, false},
	{OPT_MERGE, "merge", 0, EOV_NONE, nullptr, 0, 0,
		"find: the FILEs, shards' outputs, as one", CMD_FIND, false},
	{OPT_SEED_LIST, "seed-list", 0, EOV_FILE, "FILE", 0, 0,
		"the seeds gallery draws, in FILE's order: a finder's\n"
		"output, or any text with a seed first on each line", CMD_GALLERY, false},
	{OPT_COLUMNS, "columns", 0, EOV_NUMBER, "C", 1, MaxColumns,
		"gallery's columns (1 to 4096; default the square root of\n"
		"the count of seeds, rounded up)", CMD_GALLERY, false}};

// Options whose place the export format decides as well as the command:
// checked once the format is known, with messages that name the formats.
bool placedByFormat(int id)
{
	return id == OPT_ATLAS || id == OPT_SOLID || id == OPT_FORMAT;
}

struct Command;

struct Options
{
	const struct Command* Command = nullptr; // its row of Commands
	WorldChoice Chosen;
	SWorldParameters Parameters; // --size, --seeds and the smoothing and shore options
	bool Quiet = false;
	std::string Format; // export's format on standard output
	bool FormatGiven = false;
	long Scale = DefaultScale;
	bool Color = false;
	std::string Output;
	bool OutputGiven = false;
	std::string Atlas;
	bool AtlasGiven = false;
	bool Solid = false;
	const ExportFormat* Exported = nullptr; // export's format
	std::unique_ptr<IWorldWriter> Writer;   // and its writer
	TerrainRequest Terrain;                 // heightmap's, typemap's and splatmap's
	FindRequest Find;                       // find's
	bool Merge = false;                     // find --merge
	std::vector<std::string> MergeFiles;    // and its FILEs
	std::string QueryError;                 // a --where that does not read, said on its own line
	std::vector<u32> Seeds;                 // gallery's
	std::string ListError;                  // a --seed-list that does not read, said on its own line
	u32 Columns = 0;                        // gallery's --columns, 0 for the default
	SSheetLayout Sheet;                     // and where its pictures lie
	bool Help = false;    // --help: the usage is all there is to do
	bool Version = false; // --version: the version is
};

class World;

// Whether a command reads the atlas.
enum E_ATLAS_USE
{
	EAU_NONE,
	EAU_ALWAYS,
	EAU_BY_FORMAT // when its export format is textured
};

// One command of the tool. Its options are the rows of ToolOptions that
// name its bit, and the world options, which every command takes.
struct Command
{
	const char* Name;
	unsigned Bit;          // in the options' Commands
	bool WritesFile;       // takes FILE, or - for standard output
	const char* Extension; // the one extension FILE takes, or null when the export formats decide
	E_ATLAS_USE Atlas;
	bool Mesh;             // reads the mesh, not the grid alone
	std::string Help;      // its lines in --help
	int (*Run)(const Options& options, World& world); // 0, or 1 once it has said why
};

int failure(const std::string& message)
{
	programMessage(message);
	return 1;
}

// 0 for no reason, else 1 with the reason said.
int failureOr(const std::string& reason)
{
	return reason.empty() ? 0 : failure(reason);
}

// 0 once everything printed has reached standard output, else 1 with the reason.
int flushStdout()
{
	return failureOr(flushStandardOutput());
}

bool usesAtlas(const Options& options)
{
	return options.Command->Atlas == EAU_ALWAYS
		|| (options.Command->Atlas == EAU_BY_FORMAT && options.Exported->Textured);
}

const std::string NoAtlas = std::string("no ") + AtlasFileName + " beside the program, in "
	SELVARINTH_DATA_FROM_BIN " or in the working directory; name the atlas with --atlas FILE";

// The atlas beside the program (a build tree, an unpacked zip), then the one
// installed for it (bin/../share/selvarinth), then the working directory's;
// "" when there is none. Anything under that name will do: the first place
// that has one is the one used, and what is wrong with it, if anything, is
// reported. No build or source path is compiled in.
std::string defaultAtlas()
{
	std::vector<std::string> places = atlasPlacesBeyond(folderOf(platform::executablePath()), SELVARINTH_DATA_FROM_BIN);
	places.push_back(AtlasFileName);
	for (const std::string& path : places)
		if (platform::exists(path))
			return path;
	return "";
}

// The engine and the node, torn down in the right order.
class World
{
public:
	~World()
	{
		if (Node)
			Node->drop(); // the reference kept from new; the root drops its own
		if (Atlas)
			Atlas->drop();
		if (Device)
			Device->drop();
	}

	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	video::IImage* Atlas = nullptr;
	CWorldMapSceneNode* Node = nullptr;
};

// The world through writer into path and its companions, or to standard
// output for path "-"; 0 or 1 as the exit code.
int writeWorld(IWorldWriter& writer, const WorldMesh& mesh, const std::string& path)
{
	const std::string tooBig = writer.sizeRefusal(mesh); // before anything is built or written
	if (!tooBig.empty())
		return failure("cannot write " + path + ": " + tooBig);
	std::vector<ExportFile> list;
	// the words users have always had; the writer's reason is for its tests
	if (!writer.writeWorld(mesh, path, list).empty())
		return failure("cannot write " + path + ": the world does not encode in its format");
	if (path == "-")
	{
		if (list.size() != 1) // parsing lets only the formats of one file through
			return failure("cannot write standard output: the format has companion files");
		return failureOr(writeStandardOutput(list[0].Bytes));
	}
	return failureOr(writeOutputs(list, path));
}

int run(const Options& options)
{
	if (options.Command->WritesFile && platform::isReservedDeviceName(options.Output))
		return failure("cannot write " + options.Output + ": the system keeps that name for a device");
	World world;
	if (options.Output == "-" && platform::standardOutputIsTerminal())
		return failure("standard output is a terminal; send the file to a pipe or name one");

	SIrrlichtCreationParameters params;
	params.DriverType = video::EDT_NULL;
	params.LoggingLevel = ELL_NONE;
	{
		// the engine prints its version line, the node its ice line: stdout
		// carries the tool's own output only
		platform::StandardOutputAside quiet(options.Quiet);
		if (!quiet.ok())
			return failure("cannot keep standard output clean");
		world.Device = createDeviceEx(params);
	}
	if (!world.Device)
		return failure("cannot create the engine device");
	world.Driver = world.Device->getVideoDriver();

	std::string atlasPath;
	if (usesAtlas(options))
	{
		atlasPath = options.AtlasGiven ? options.Atlas : defaultAtlas();
		if (atlasPath.empty())
			return failure(NoAtlas);
		std::string refused;
		world.Atlas = loadAtlasImage(world.Driver, world.Device->getFileSystem(),
			atlasPath.c_str(), refused);
		if (!world.Atlas)
			return failure("cannot read atlas " + atlasRefusal(atlasPath.c_str(), refused));
	}

	if (options.Command->Bit != CMD_GALLERY) // the gallery generates worlds of its own
	{
		platform::StandardOutputAside quiet(options.Quiet);
		if (!quiet.ok())
			return failure("cannot keep standard output clean");
		startChosenWorld(options.Chosen);
		// summary, ascii and the terrain maps read the grid alone: no vertex arrays for them
		SWorldParameters parameters = options.Parameters;
		parameters.BuildVertexArrays = options.Command->Mesh;
		world.Node = new CWorldMapSceneNode(world.Device->getSceneManager(), parameters);
	}

	const int status = options.Command->Run(options, world);
	return status != 0 ? status : flushStdout();
}

int runSummary(const Options& options, World& world)
{
	printSummary(world.Node->World, options.Chosen, options.Parameters);
	return 0;
}

int runAscii(const Options& options, World& world)
{
	printAscii(world.Node->World, options.Color);
	return 0;
}

int runDump(const Options& options, World& world)
{
	printDump(world.Node->World, options.Parameters);
	return 0;
}

// The picture drawn band by band on every core as it streams out.
int runPng(const Options& options, World& world)
{
	const u32 threads = world.Node->World.Parameters.Threads;
	const MapPicture picture(world.Node->World, world.Atlas, static_cast<s32>(options.Scale));
	if (!picture.drawable())
		return failure("the map mesh has a vertex index or position out of range");
	return failureOr(writeStreamedOutput(options.Output,
		[&](OutputSink sink) { return writeMapPng(picture, threads, std::move(sink)); }));
}

// The sheet drawn a row of worlds at a time as it streams out.
int runGallery(const Options& options, World& world)
{
	return failureOr(writeStreamedOutput(options.Output, [&](OutputSink sink) {
		return writeContactSheet(options.Seeds, options.Parameters, world.Atlas, static_cast<u32>(options.Scale),
			options.Sheet, options.Parameters.Threads, std::move(sink));
	}));
}

// The chosen world's name in the files: "Selvarinth world K" or "Selvarinth seed N".
std::string titleOf(const Options& options)
{
	return options.Chosen.SeedGiven ? "Selvarinth seed " + std::to_string(options.Chosen.Seed)
		: "Selvarinth world " + std::to_string(options.Chosen.World);
}

// The chosen world's mesh, named after it.
WorldMesh meshOf(const Options& options, const World& world)
{
	return WorldMesh(world.Node->World, world.Atlas, titleOf(options));
}

// The world's mesh through writer into the command's FILE; 0 or 1.
int writeMesh(const Options& options, World& world, IWorldWriter& writer)
{
	const WorldMesh mesh = meshOf(options, world);
	if (!mesh.valid())
		return failure("the map mesh has a vertex index or position out of range");
	return writeWorld(writer, mesh, options.Output);
}

int runExport(const Options& options, World& world)
{
	return writeMesh(options, world, *options.Writer);
}

// heightmap, typemap and splatmap: the mesh's surface sampled into FILE, read
// off the grid and its splits, with no mesh built; 0 or 1.
int runTerrain(const Options& options, World& world)
{
	TerrainRequest request = options.Terrain;
	request.World = worldName(options.Chosen);
	request.Seed = seedOf(options.Chosen);
	request.Parameters = options.Parameters;
	f32 lowest = 0.f, highest = 0.f;
	const std::string reason = writeTerrain(world.Node->World, titleOf(options), world.Atlas, request, lowest, highest);
	if (!reason.empty())
		return failure(reason);
	if (!request.Output->TellsHeights)
		return 0;
	// beside a heightmap on standard output they are a note on stderr; with
	// standard output closed they are in the sidecar and the PNG's text alone
	FILE* const told = options.Output == "-" ? stderr : stdout;
	if (!(told == stderr && options.Quiet) && !(told == stdout && StandardOutputClosed))
		std::fprintf(told, "lowest corner height (world units): %.9g\n"
			"highest corner height (world units): %.9g\n",
			static_cast<double>(lowest), static_cast<double>(highest));
	return 0;
}

// The commands, in the order --help lists them.
const Command Commands[] = {
	{"summary", CMD_SUMMARY, false, nullptr, EAU_NONE, false,
		"counts of block types, splits, heights and river cells", runSummary},
	{"ascii", CMD_ASCII, false, nullptr, EAU_NONE, false,
		"the map, one character per block (row 0 first), and a legend", runAscii},
	{"png", CMD_PNG, true, ".png", EAU_ALWAYS, true,
		"a top-down picture, N pixels per block (1 to " + std::to_string(MaxScale) + ", default "
			+ std::to_string(DefaultScale) + "),\n"
			"into FILE ending in .png, or to standard output for -", runPng},
	{"dump", CMD_DUMP, false, nullptr, EAU_NONE, true,
		"every block, vertex and triangle of the mesh, one a line", runDump},
	{"export", CMD_EXPORT, true, nullptr, EAU_BY_FORMAT, true,
		"the mesh for other programs, in the format of FILE's\n"
		"extension: .glb; .gltf with NAME.bin and NAME-atlas.png\n"
		"beside it (NAME is FILE without its extension); .obj with\n"
		"NAME.mtl and NAME-atlas.png; .ply; .stl, the bare surface\n"
		"or with --solid a closed solid for printing; FILE - with\n"
		"--format " + exportExtensions(&ExportFormat::ToStdout, true) + " writes to standard output",
		runExport},
	{"heightmap", CMD_HEIGHTMAP, true, nullptr, EAU_NONE, false,
		"the heights of the mesh's surface, into FILE ending in\n"
		".png (16-bit greyscale, also to standard output for -),\n"
		".r16 or .raw (16-bit little-endian rows) or .exr (float\n"
		"world units), with FILE.json beside it saying what the\n"
		"pixels mean; prints the heights of black and white in\n"
		"world units (10 a block), on standard error for -", runTerrain},
	{"typemap", CMD_TYPEMAP, true, ".png", EAU_ALWAYS, false,
		"the block type under each pixel, as the heightmap of the\n"
		"same size samples it, into FILE ending in .png (8-bit\n"
		"palette, the tiles' colours) or to standard output for -", runTerrain},
	{"splatmap", CMD_SPLATMAP, true, ".png", EAU_NONE, false,
		"eight layer weights a pixel summing to 255, for FILE\n"
		"ending in .png in two RGBA PNGs: NAME-0.png (water, shore,\n"
		"plain, forest) and NAME-1.png (steppe, hills, mountain, ice)", runTerrain},
	{"gallery", CMD_GALLERY, true, ".png", EAU_ALWAYS, true,
		"a contact sheet: the world of each seed of --seed-list\n"
		"FILE, or from --from to --to, as png draws it (N pixels\n"
		"per block, default " + std::to_string(DefaultGalleryScale) + "), its seed written under it, in C\n"
		"columns, into FILE ending in .png, or to standard output\nfor -", runGallery},
	{"find", CMD_FIND, false, nullptr, EAU_NONE, false,
		"the seeds from --from to --to whose worlds meet --where,\n"
		"one line each with their measures (tab-separated, in seed\n"
		"order), on every core; --merge FILE... joins shards' outputs", nullptr},
};

// The commands an option belongs to: "png and export".
std::string commandsOf(const OptionRow& row)
{
	std::vector<std::string> names;
	for (const Command& command : Commands)
		if (row.Commands & command.Bit)
			names.push_back(command.Name);
	return listed(names, "and");
}

// --help: the usage line, each command with its own options, then the options
// every command takes and those explained beside no command alone.
std::string usage()
{
	std::string text = std::string("usage: ") + Program + " COMMAND " + worldSynopsis();
	for (const OptionRow& row : ToolOptions)
		if (row.Commands == AllCommands && !row.Answers)
			text += " " + optionUsage(row);
	text += "\ncommands:\n";
	for (const Command& command : Commands)
	{
		std::string term = std::string(command.Name) + (command.WritesFile ? " FILE" : "");
		for (const OptionRow& row : ToolOptions)
			if (row.Commands != AllCommands && (row.Commands & command.Bit))
				term += " " + optionUsage(row);
		text += helpEntry(term, command.Help.c_str());
	}
	return text + "options:\n" + optionHelp(worldOptionRows()) + optionHelp(ToolOptions);
}

// The operands: the command, then its FILE. "" or the misuse's reason.
std::string readOperands(const OptionValues& values, Options& options)
{
	for (const std::string& arg : values.Operands)
	{
		if (!options.Command)
		{
			for (const Command& command : Commands)
				if (arg == command.Name)
					options.Command = &command;
			if (!options.Command)
				return "unknown command '" + arg + "'";
		}
		else if (options.Command->Bit == CMD_FIND && options.Merge)
			options.MergeFiles.push_back(arg);
		else if (options.Command->WritesFile && !options.OutputGiven)
		{
			if (arg.empty())
				return std::string(options.Command->Name) + " needs a file name";
			options.Output = arg;
			options.OutputGiven = true;
		}
		else
			return "unexpected argument '" + arg + "'";
	}
	if (!options.Command)
		return "no command given";
	if (options.Command->WritesFile && !options.OutputGiven)
		return std::string(options.Command->Name) + " needs a file name";
	return "";
}

// The export format and its writer, and the options that the format decides
// (--format, --solid, --atlas), for every command. "" or the misuse's reason.
std::string readFormat(Options& options)
{
	const bool exporting = options.Command->Bit == CMD_EXPORT;
	const bool toStdout = options.Output == "-";
	const OptionRow& format = *findOption(ToolOptions, OPT_FORMAT);
	if (options.FormatGiven && !(exporting && toStdout))
		return "--format belongs to " + commandsOf(format) + " to standard output, FILE -";
	const std::string formatNames = exportExtensions(&ExportFormat::ToStdout, true);
	if (exporting && toStdout && !options.FormatGiven)
		return std::string(options.Command->Name) + " to standard output needs --format " + formatNames;
	bool known = false;
	for (const ExportFormat& f : exportFormats())
		known |= f.ToStdout && options.Format == f.Extension + 1;
	if (options.FormatGiven && !known)
		return "--format takes " + formatNames + ", the formats of one file, not '" + options.Format + "'";
	// to standard output, the format --format names stands for the extension
	const std::string exported = toStdout ? "-." + options.Format : options.Output;
	if (exporting)
	{
		options.Exported = findExportFormat(exported);
		if (!options.Exported)
			return std::string(options.Command->Name) + " writes " + exportExtensions(nullptr)
				+ ", not '" + options.Output + "'";
		options.Writer = options.Exported->Create(options.Solid);
		const std::string refusal = options.Writer->nameRefusal(options.Output);
		if (!refusal.empty())
			return refusal;
	}
	if (options.Solid && !(exporting && options.Exported->Solid))
		return "--solid belongs to " + commandsOf(*findOption(ToolOptions, OPT_SOLID)) + " to "
			+ exportExtensions(&ExportFormat::Solid);
	if (options.AtlasGiven && !usesAtlas(options))
		return exporting
			? "--atlas belongs to " + std::string(options.Command->Name) + " to "
				+ exportExtensions(&ExportFormat::Textured) + ", which carry a texture"
			: "--atlas belongs to " + commandsOf(*findOption(ToolOptions, OPT_ATLAS));
	return "";
}

// Whether a picture width x height pixels large may be made: each side
// first, as their product could overflow.
bool pictureFits(unsigned long long width, unsigned long long height)
{
	return width <= MaxPicturePixels && height <= MaxPicturePixels && width * height <= MaxPicturePixels;
}

// The refusal of a picture too large, what ("png --scale 9 of a 2000x2000
// world") of width x height pixels: the largest scale below scale at which
// fits holds, or otherwise where none does.
std::string pictureTooLarge(const std::string& what, unsigned long long width, unsigned long long height,
	long scale, const std::function<bool(long)>& fits, const std::string& otherwise)
{
	long largest = scale;
	while (largest > 1 && !fits(largest))
		--largest;
	return what + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the "
		+ std::to_string(MaxPicturePixels) + " (16384 x 16384) a picture may have; "
		+ (fits(largest) ? "--scale " + std::to_string(largest) + " is the largest that fits" : otherwise);
}

// Why png's picture at --scale would be too large to make, naming the largest
// scale that fits, or "": refused before the world is generated.
std::string pictureSizeRefusal(const Options& options)
{
	const unsigned long long columns = static_cast<unsigned long long>(options.Parameters.MapWidth);
	const unsigned long long rows = static_cast<unsigned long long>(options.Parameters.MapHeight);
	auto fits = [&](long scale) {
		return pictureFits(static_cast<unsigned long long>(scale) * columns, static_cast<unsigned long long>(scale) * rows);
	};
	const long scale = options.Scale;
	if (fits(scale))
		return "";
	// one pixel a block fits at every --size: the last words never come
	return pictureTooLarge("png --scale " + std::to_string(scale) + " of a " + std::to_string(columns) + "x"
		+ std::to_string(rows) + " world", static_cast<unsigned long long>(scale) * columns,
		static_cast<unsigned long long>(scale) * rows, scale, fits, "draw a smaller world");
}

// What the command allows of the options given, in the order users meet the
// reasons: another command's option, two worlds, FILE's extension, then the
// export format's. "" or the misuse's reason.
std::string readToolOptions(const OptionValues& values, Options& options)
{
	const Command& command = *options.Command;
	// the options of other commands; those the format places, with the format
	for (const OptionRow& row : ToolOptions)
		if (values.given(row.Id) && !(row.Commands & command.Bit) && !placedByFormat(row.Id))
			return "--" + std::string(row.Long) + " belongs to " + commandsOf(row);
	std::string reason = readWorldChoice(values, options.Chosen);
	if (reason.empty())
		reason = readWorldParameters(values, options.Parameters);
	if (!reason.empty())
		return reason;
	if (command.Extension && options.Output != "-" && extensionOf(options.Output) != command.Extension)
		return std::string(command.Name) + " writes " + command.Extension + " or -, not '"
			+ options.Output + "'";
	if (command.Bit == CMD_PNG)
	{
		reason = pictureSizeRefusal(options);
		if (!reason.empty())
			return reason;
	}
	return readFormat(options);
}

// The terrain commands' request, and what they allow of it. "" or the misuse's reason.
std::string readTerrain(const OptionValues& values, Options& options)
{
	if (!(options.Command->Bit & CMD_TERRAIN))
		return "";
	TerrainRequest& request = options.Terrain;
	request.Output = findTerrainOutput(options.Command->Name);
	request.Path = options.Output;
	request.Seabed = values.given(OPT_SEABED);
	request.Blend = static_cast<u32>(values.number(OPT_BLEND, 0));
	std::string reason;
	if (values.given(OPT_RESOLUTION))
		reason = parseResolution(values.text(OPT_RESOLUTION), request.Width, request.Height);
	if (reason.empty() && values.given(OPT_TILES))
		reason = parseTiles(values.text(OPT_TILES), request.TileColumns, request.TileRows);
	return reason.empty() ? terrainMisuse(request) : reason;
}

// Why the gallery's sheet would be too large to make, naming the largest
// scale that fits, or "": refused before any world is generated.
std::string sheetSizeRefusal(const Options& options)
{
	const SSheetLayout& sheet = options.Sheet;
	if (pictureFits(sheet.Width, sheet.Height))
		return "";
	const u32 widest = widestSeedText(options.Seeds);
	auto fits = [&](long scale) {
		const SSheetLayout l = sheetLayout(static_cast<u32>(options.Seeds.size()), widest, options.Parameters,
			static_cast<u32>(scale), options.Columns);
		return pictureFits(l.Width, l.Height);
	};
	return pictureTooLarge("gallery of " + std::to_string(options.Seeds.size()) + " worlds at --scale "
		+ std::to_string(options.Scale), sheet.Width, sheet.Height, options.Scale, fits, "draw fewer seeds a sheet");
}

// gallery's seeds, columns and sheet, and what it allows of them. "" or the
// misuse's reason; a list that does not read goes to ListError.
std::string readGallery(const OptionValues& values, Options& options)
{
	if (options.Command->Bit != CMD_GALLERY)
		return "";
	for (const int id : {static_cast<int>(EWO_WORLD), static_cast<int>(EWO_SEED)})
		if (values.given(id))
			return "gallery draws the seeds of --seed-list or from --from to --to, not --"
				+ std::string(findOption(worldOptionRows(), id)->Long);
	const bool list = values.given(OPT_SEED_LIST), range = values.given(OPT_FROM) || values.given(OPT_TO);
	if (list && range)
		return "gallery draws the seeds of --seed-list or from --from to --to, not both";
	if (!list && !(values.given(OPT_FROM) && values.given(OPT_TO)))
		return "gallery needs --seed-list FILE, or --from N and --to M";
	if (!values.given(OPT_SCALE))
		options.Scale = DefaultGalleryScale;
	options.Columns = static_cast<u32>(values.number(OPT_COLUMNS, 0));
	if (list)
	{
		options.ListError = readSeedList(values.text(OPT_SEED_LIST), options.Seeds);
		if (!options.ListError.empty())
			return "";
	}
	else
	{
		const unsigned long long from = values.number(OPT_FROM, 0), to = values.number(OPT_TO, 0);
		if (from > to)
			return "--from " + std::to_string(from) + " is after --to " + std::to_string(to);
		if (to - from >= MaxListSeeds)
			return "--from " + std::to_string(from) + " --to " + std::to_string(to) + " is "
				+ std::to_string(to - from + 1) + " seeds, more than the " + std::to_string(MaxListSeeds)
				+ " a gallery may draw";
		for (unsigned long long seed = from; seed <= to; ++seed)
			options.Seeds.push_back(static_cast<u32>(seed));
	}
	options.Sheet = sheetLayout(options.Seeds, options.Parameters, static_cast<u32>(options.Scale), options.Columns);
	return sheetSizeRefusal(options);
}

// find's request, and what it allows of it. "" or the misuse's reason; a
// query that does not read goes to QueryError.
std::string readFind(const OptionValues& values, Options& options)
{
	if (options.Command->Bit != CMD_FIND)
		return "";
	FindRequest& find = options.Find;
	for (const int id : {static_cast<int>(EWO_WORLD), static_cast<int>(EWO_SEED)})
		if (values.given(id))
			return "find searches the seeds from --from to --to, not --" + std::string(findOption(worldOptionRows(), id)->Long);
	if (options.Merge)
	{
		for (const int id : {EWO_SIZE, EWO_SEEDS, EWO_SMOOTH_PASSES, EWO_SMOOTH_RADIUS, EWO_SHORE_RADIUS})
			if (values.given(id))
				return "--merge takes the files and --output alone, not --" + std::string(findOption(worldOptionRows(), id)->Long);
		for (const int id : {OPT_WHERE, OPT_FROM, OPT_TO, OPT_COUNT, OPT_SHOW, OPT_SHARD, OPT_RESUME, OPT_THREADS, OPT_ISA})
			if (values.given(id))
				return "--merge takes the files and --output alone, not --" + std::string(findOption(ToolOptions, id)->Long);
		if (options.MergeFiles.empty())
			return "find --merge needs the files to merge";
		find.Output = values.text(OPT_OUTPUT);
		return "";
	}
	find.Parameters = options.Parameters;
	find.Quiet = options.Quiet;
	find.Where = values.text(OPT_WHERE);
	const std::string bad = find.Query.parse(find.Where);
	if (!bad.empty())
	{
		options.QueryError = "--where '" + find.Where + "': " + bad;
		return "";
	}
	find.From = values.number(OPT_FROM, 0);
	find.To = values.number(OPT_TO, 0xffffffffull);
	if (find.From > find.To)
		return "--from " + std::to_string(find.From) + " is after --to " + std::to_string(find.To);
	find.Count = values.number(OPT_COUNT, 0);
	std::string reason;
	if (values.given(OPT_SHOW))
		reason = parseShow(values.text(OPT_SHOW), find.Show);
	if (reason.empty() && values.given(OPT_SHARD))
		reason = applyShard(values.text(OPT_SHARD), find.From, find.To);
	if (reason.empty() && values.given(OPT_ISA))
		reason = parseIsa(values.text(OPT_ISA), find.Parameters.SmoothPath);
	if (!reason.empty())
		return reason;
	find.Output = values.text(OPT_OUTPUT);
	find.Resume = values.given(OPT_RESUME);
	if (find.Resume && find.Output.empty())
		return "--resume needs --output FILE, beside which its checkpoint lies";
	find.Threads = static_cast<u32>(values.number(OPT_THREADS, 0));
	return "";
}

// The command line into options; "" or the misuse's reason. --help and
// --version end the parsing, as nothing else is read then.
std::string parseArguments(int argc, char** argv, Options& options)
{
	std::vector<OptionRow> rows = ToolOptions;
	rows.insert(rows.end(), worldOptionRows().begin(), worldOptionRows().end());
	OptionValues values;
	std::string reason = parseOptions(argc, argv, rows, values);
	if (!reason.empty())
		return reason;
	options.Help = values.Answered == OPT_HELP;
	options.Version = values.Answered == OPT_VERSION;
	if (options.Help || options.Version)
		return "";
	options.Quiet = values.given(OPT_QUIET);
	options.Color = values.given(OPT_COLOR);
	options.Solid = values.given(OPT_SOLID);
	options.Scale = static_cast<long>(values.number(OPT_SCALE, DefaultScale));
	options.FormatGiven = values.given(OPT_FORMAT);
	options.Format = values.text(OPT_FORMAT);
	options.AtlasGiven = values.given(OPT_ATLAS);
	options.Atlas = values.text(OPT_ATLAS);
	options.Merge = values.given(OPT_MERGE);

	reason = readOperands(values, options);
	if (reason.empty())
		reason = readToolOptions(values, options);
	if (reason.empty())
		reason = readTerrain(values, options);
	if (reason.empty())
		reason = readFind(values, options);
	if (reason.empty())
		reason = readGallery(values, options);
	return reason;
}

int runCommandLine(int argc, char** argv)
{
	Options options;
	const std::string misuse = parseArguments(argc, argv, options);
	if (!misuse.empty())
		return usageError(Program, misuse);
	if (!options.QueryError.empty())
	{
		programMessage(options.QueryError); // one line, showing where
		return 2;
	}
	if (!options.ListError.empty())
		return failure(options.ListError); // one line, naming the file and the line
	if (options.Help || options.Version)
	{
		if (options.Help)
			std::fputs(usage().c_str(), stdout);
		else
			std::printf("%s %s\n", Program, SELVARINTH_VERSION);
		return flushStdout(); // they fail like any output
	}
	const std::string workers = workersRefusal(std::getenv(WorkersVariable));
	if (!workers.empty())
	{
		programMessage(workers);
		return 2;
	}

	removeTemporariesOnSignal();
	if (options.Command->Bit == CMD_FIND) // grid only, with no engine at all
	{
		const int status = options.Merge ? runMerge(options.MergeFiles, options.Find.Output) : runFind(options.Find);
		return status != 0 ? status : flushStdout();
	}
	return run(options);
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	setProgramName(Program);
	StandardOutputClosed = platform::standardOutputIsClosed(); // before any file takes its number
	platform::openClosedStandardStreams(); // a closed stdout never becomes a file written
	platform::useBinaryStandardStreams(); // the same bytes as on any other system
	// the dump runs to some 70,000 lines
	static char buffer[1 << 16];
	std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

	// Whatever is thrown unwinds to here, so that every temporary goes with
	// the objects that made it and the program ends with a reason, not an abort.
	try
	{
		return runCommandLine(argc, argv);
	}
	catch (const std::bad_alloc&)
	{
		return failure("out of memory");
	}
	catch (const std::exception& e)
	{
		return failure(std::string("an unexpected error: ") + e.what());
	}
	catch (...)
	{
		return failure("an unexpected error");
	}
}
