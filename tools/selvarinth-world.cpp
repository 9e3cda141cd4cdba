// selvarinth-world: shows a generated world without a display. It builds the
// real world map node on the engine's null driver and prints its grid and
// mesh as a summary, as text art, as a top-down picture or as a full dump,
// and writes it out as a model or a heightmap for other programs.

#include "AtlasFile.h"
#include "OutputFiles.h"
#include "Platform.h"
#include "PngEncoder.h"
#include "Printable.h"
#include "CWorldMapSceneNode.h"
#include "CHeightmapWriter.h"
#include "MapPicture.h"
#include "WorldMesh.h"
#include "WorldWriters.h"

#include <irrlicht.h>

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

using namespace irr;

namespace
{

const char* const Program = "selvarinth-world";

// --world counts the generations of one run, as the viewer's s32 counter does.
const long MaxWorld = INT_MAX / 7;
const long MaxScale = 32; // 3200 x 3200 pixels; more only costs memory and time
const long DefaultScale = 8;

const char* const TypeNames[8] = {
	"water", "shore", "plain", "region3", "region4", "hills", "mountain", "ice"};
const char TypeChars[8] = {'~', ':', '.', '+', '*', 'n', '^', '#'};
const char* const TypeColours[8] = {"34", "93", "32", "36", "35", "33", "90", "97"};

const char* const Usage =
	"usage: selvarinth-world COMMAND [--world K | --seed N] [-q]\n"
	"commands:\n"
	"  summary                 counts of block types, splits, heights and river cells\n"
	"  ascii [--color]         the map, one character per block (row 0 first), and a legend\n"
	"  png FILE [--scale N] [--atlas FILE]\n"
	"                          a top-down picture, N pixels per block (1 to 32, default 8),\n"
	"                          into FILE ending in .png, or to standard output for -\n"
	"  dump                    every block, vertex and triangle of the mesh, one a line\n"
	"  export FILE [--atlas FILE] [--solid] [--format F]\n"
	"                          the mesh for other programs, in the format of FILE's\n"
	"                          extension: .glb; .gltf with NAME.bin and NAME-atlas.png\n"
	"                          beside it (NAME is FILE without its extension); .obj with\n"
	"                          NAME.mtl and NAME-atlas.png; .ply; .stl, the bare surface\n"
	"                          or with --solid a closed solid for printing; FILE - with\n"
	"                          --format glb, ply or stl writes to standard output\n"
	"  heightmap FILE          the corner heights as a 16-bit greyscale PNG, into FILE\n"
	"                          ending in .png or to standard output for -; prints the\n"
	"                          heights of black and white in world units (10 a block),\n"
	"                          on standard error when the PNG goes to standard output\n"
	"options:\n"
	"  --world K               the K-th world generated in one run (default 1), which\n"
	"                          is the world of seed 7K\n"
	"  --seed N                the world of seed N, from 0 to 4294967295\n"
	"  --atlas FILE            the tile atlas; by default background.png beside the\n"
	"                          program, then the one installed for it\n"
	"                          (../share/selvarinth), then the working directory's\n"
	"  -q, --quiet             nothing on standard error unless something fails\n"
	"  -h, --help              print this text\n"
	"  --version               print the version\n";

enum ECommand
{
	ECMD_NONE,
	ECMD_SUMMARY,
	ECMD_ASCII,
	ECMD_PNG,
	ECMD_DUMP,
	ECMD_EXPORT,
	ECMD_HEIGHTMAP,
	ECMD_COUNT
};

const char* const CommandNames[ECMD_COUNT] = {
	"", "summary", "ascii", "png", "dump", "export", "heightmap"};

bool writesFile(ECommand command)
{
	return command == ECMD_PNG || command == ECMD_EXPORT || command == ECMD_HEIGHTMAP;
}

struct Options
{
	ECommand Command = ECMD_NONE;
	long World = 1;
	bool WorldGiven = false;
	u32 Seed = 0;
	bool SeedGiven = false;
	bool Quiet = false;
	std::string Format; // export's format on standard output
	bool FormatGiven = false;
	long Scale = DefaultScale;
	bool ScaleGiven = false;
	bool Color = false;
	std::string Output;
	bool OutputGiven = false;
	std::string Atlas;
	bool AtlasGiven = false;
	bool Solid = false;
	std::unique_ptr<IWorldWriter> Writer; // export's format
};

// Every message names outside text (file names, option values, commands):
// printed through printable, each stays one line and drives no terminal.
int usageError(const std::string& reason)
{
	std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", Program, printable(reason).c_str(),
		Program);
	return 2;
}

int failure(const std::string& message)
{
	std::fprintf(stderr, "%s: %s\n", Program, printable(message).c_str());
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

// The long options that the name in given ("--s" or "--s=1") begins, when
// there are several: "--scale or --solid"; "" otherwise.
std::string ambiguousOptions(const option* table, const std::string& given)
{
	const std::string name = given.substr(2, given.find('=') - 2);
	std::vector<std::string> candidates;
	for (const option* o = table; o->name; ++o)
		if (std::string(o->name).compare(0, name.size(), name) == 0)
			candidates.push_back(std::string("--") + o->name);
	if (candidates.size() < 2)
		return "";
	std::string list = candidates[0];
	for (size_t i = 1; i < candidates.size(); ++i)
		list += (i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
	return list;
}

// Decimal digits only: no sign, no spaces, no overflow. The type is value's:
// the bounds take it on (common_type<T>::type is not deduced).
template <typename Number>
bool parseNumber(const char* text, typename std::common_type<Number>::type low,
	typename std::common_type<Number>::type high, Number& value)
{
	if (!*text)
		return false;
	Number v = 0;
	for (const char* p = text; *p; ++p)
	{
		if (*p < '0' || *p > '9')
			return false;
		const Number digit = static_cast<Number>(*p - '0');
		if (v > (high - digit) / 10)
			return false;
		v = v * 10 + digit;
	}
	if (v < low)
		return false;
	value = v;
	return true;
}

bool usesAtlas(const Options& options)
{
	return options.Command == ECMD_PNG
		|| (options.Command == ECMD_EXPORT && options.Writer->usesAtlas());
}

// Returns -1 when the arguments are fine, otherwise the exit code.
int parseArguments(int argc, char** argv, Options& options)
{
	enum { OPT_WORLD = 256, OPT_SCALE, OPT_ATLAS, OPT_COLOR, OPT_SOLID, OPT_VERSION, OPT_SEED,
		OPT_FORMAT };
	static const option LongOptions[] = {
		{"world", required_argument, nullptr, OPT_WORLD},
		{"scale", required_argument, nullptr, OPT_SCALE},
		{"atlas", required_argument, nullptr, OPT_ATLAS},
		{"color", no_argument, nullptr, OPT_COLOR},
		{"solid", no_argument, nullptr, OPT_SOLID},
		{"help", no_argument, nullptr, 'h'},
		{"version", no_argument, nullptr, OPT_VERSION},
		{"seed", required_argument, nullptr, OPT_SEED},
		{"format", required_argument, nullptr, OPT_FORMAT},
		{"quiet", no_argument, nullptr, 'q'},
		{nullptr, 0, nullptr, 0}};

	opterr = 0; // the messages below name the option in the tool's own words
	optind = 1;
	int c;
	// the leading ':' reports a missing value apart from an unknown option
	while ((c = getopt_long(argc, argv, ":hq", LongOptions, nullptr)) != -1)
	{
		const std::string given = argv[optind - 1];
		switch (c)
		{
		case 'h':
			std::fputs(Usage, stdout);
			return 0;
		case OPT_VERSION:
			std::printf("%s %s\n", Program, SELVARINTH_VERSION);
			return 0;
		case OPT_WORLD:
			if (!parseNumber(optarg, 1, MaxWorld, options.World))
				return usageError("--world takes a whole number from 1 to "
					+ std::to_string(MaxWorld) + ", not '" + optarg + "'");
			options.WorldGiven = true;
			break;
		case OPT_SEED:
			if (!parseNumber(optarg, 0, 4294967295u, options.Seed))
				return usageError("--seed takes a whole number from 0 to 4294967295, not '"
					+ std::string(optarg) + "'");
			options.SeedGiven = true;
			break;
		case OPT_FORMAT:
			options.Format = optarg;
			options.FormatGiven = true;
			break;
		case 'q':
			options.Quiet = true;
			break;
		case OPT_SCALE:
			if (!parseNumber(optarg, 1, MaxScale, options.Scale))
				return usageError("--scale takes a whole number from 1 to "
					+ std::to_string(MaxScale) + ", not '" + optarg + "'");
			options.ScaleGiven = true;
			break;
		case OPT_ATLAS:
			if (!*optarg)
				return usageError("--atlas needs a file name");
			options.Atlas = optarg;
			options.AtlasGiven = true;
			break;
		case OPT_COLOR:
			options.Color = true;
			break;
		case OPT_SOLID:
			options.Solid = true;
			break;
		case ':':
			return usageError(given.substr(0, given.find('=')) + " needs a value");
		default:
			if (given.compare(0, 2, "--") != 0)
				return usageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
			if (optopt) // a known flag given a value
				return usageError(given.substr(0, given.find('=')) + " takes no value");
			if (!ambiguousOptions(LongOptions, given).empty())
				return usageError("ambiguous option '" + given.substr(0, given.find('='))
					+ "': it may be " + ambiguousOptions(LongOptions, given));
			return usageError("unknown option '" + given + "'");
		}
	}

	// the standard parser has moved every operand behind the options
	for (int i = optind; i < argc; ++i)
	{
		const std::string arg = argv[i];
		if (options.Command == ECMD_NONE)
		{
			for (int k = ECMD_NONE + 1; k < ECMD_COUNT; ++k)
				if (arg == CommandNames[k])
					options.Command = static_cast<ECommand>(k);
			if (options.Command == ECMD_NONE)
				return usageError("unknown command '" + arg + "'");
		}
		else if (writesFile(options.Command) && !options.OutputGiven)
		{
			if (arg.empty())
				return usageError(std::string(CommandNames[options.Command]) + " needs a file name");
			options.Output = arg;
			options.OutputGiven = true;
		}
		else
			return usageError("unexpected argument '" + arg + "'");
	}

	if (options.Command == ECMD_NONE)
		return usageError("no command given");
	if (writesFile(options.Command) && !options.OutputGiven)
		return usageError(std::string(CommandNames[options.Command]) + " needs a file name");
	if (options.Color && options.Command != ECMD_ASCII)
		return usageError("--color belongs to ascii");
	if (options.ScaleGiven && options.Command != ECMD_PNG)
		return usageError("--scale belongs to png");
	if (options.WorldGiven && options.SeedGiven)
		return usageError("--world and --seed both choose the world: give one");
	const bool toStdout = options.OutputGiven && options.Output == "-";
	if ((options.Command == ECMD_PNG || options.Command == ECMD_HEIGHTMAP) && !toStdout
		&& extensionOf(options.Output) != ".png")
		return usageError(std::string(CommandNames[options.Command]) + " writes .png or -, not '"
			+ options.Output + "'");
	if (options.FormatGiven && !(options.Command == ECMD_EXPORT && toStdout))
		return usageError("--format belongs to export to standard output, FILE -");
	if (options.Command == ECMD_EXPORT && toStdout && !options.FormatGiven)
		return usageError("export to standard output needs --format glb, ply or stl");
	if (options.FormatGiven && options.Format != "glb" && options.Format != "ply"
		&& options.Format != "stl")
		return usageError("--format takes glb, ply or stl, the formats of one file, not '"
			+ options.Format + "'");
	// to standard output, the format --format names stands for the extension
	const std::string exported = toStdout ? "-." + options.Format : options.Output;
	if (options.Command == ECMD_EXPORT)
	{
		options.Writer = createWorldWriter(exported, options.Solid);
		if (!options.Writer)
			return usageError(std::string("export writes ") + ExportFormats + ", not '"
				+ options.Output + "'");
		const std::string refusal = options.Writer->nameRefusal(options.Output);
		if (!refusal.empty())
			return usageError(refusal);
	}
	if (options.Solid && !(options.Command == ECMD_EXPORT && extensionOf(exported) == ".stl"))
		return usageError("--solid belongs to export to .stl");
	if (options.AtlasGiven && !usesAtlas(options))
		return usageError(options.Command == ECMD_EXPORT
			? "--atlas belongs to export to .glb, .gltf or .obj, which carry a texture"
			: "--atlas belongs to png and export");
	return -1;
}

// Anything under that name: the first place that has one is the one used,
// and what is wrong with it, if anything, is reported.
bool present(const std::string& path)
{
	return platform::exists(path);
}

// The folder the running program lies in, with its separator, or "" when
// the system cannot say.
std::string programFolder()
{
	std::string folder = platform::executablePath();
	if (!folder.empty()) // absolute: there is a separator
		folder.erase(folder.find_last_of(platform::PathSeparators) + 1);
	return folder;
}

const char* const NoAtlas = "no background.png beside the program, in "
	SELVARINTH_DATA_FROM_BIN " or in the working directory; name the atlas with --atlas FILE";

// The atlas beside the program (a build tree, an unpacked zip), then the one
// installed for it (bin/../share/selvarinth), then the working directory's;
// "" when there is none. No build or source path is compiled in.
std::string defaultAtlas()
{
	const std::string folder = programFolder();
	if (!folder.empty())
		for (const std::string& path :
			{folder + "background.png", folder + SELVARINTH_DATA_FROM_BIN "/background.png"})
			if (present(path))
				return path;
	return present("background.png") ? "background.png" : "";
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

int counted(const CWorldMapSceneNode& node, s32 type)
{
	int n = 0;
	for (u32 i = 0; i < node.Blocks.size(); ++i)
		n += node.Blocks[i].type == type;
	return n;
}

// Heights are left alone after classification, so the blocks above the ice
// line are exactly the ones the node counted before the rivers ran.
int iceBeforeRivers(const CWorldMapSceneNode& node)
{
	int n = 0;
	for (u32 i = 0; i < node.Blocks.size(); ++i)
		n += node.Blocks[i].height > 8.5f;
	return n;
}

// The seed the world was generated from, as srand took it.
unsigned seedOfWorld()
{
	return static_cast<u32>(j);
}

void printSummary(const CWorldMapSceneNode& node, const Options& options)
{
	if (options.SeedGiven)
		std::printf("seed: %u\n", seedOfWorld());
	else
		std::printf("world: %ld (seed %u)\n", options.World, seedOfWorld());
	std::printf("size: %d x %d blocks\n", static_cast<int>(node.MapWidth),
		static_cast<int>(node.MapHeight));
	std::printf("ice before rivers: %d\n", iceBeforeRivers(node));

	int known = 0;
	for (s32 t = 0; t < 8; ++t)
	{
		const int n = counted(node, t);
		known += n;
		std::printf("%s: %d\n", TypeNames[t], n);
	}
	if (known != static_cast<int>(node.Blocks.size()))
		std::printf("other: %d\n", static_cast<int>(node.Blocks.size()) - known);

	int split[3] = {0, 0, 0};
	int rivers = 0;
	f32 low = 0.f, high = 0.f;
	for (u32 i = 0; i < node.Blocks.size(); ++i)
	{
		const MapBlock& b = node.Blocks[i];
		if (b.diagonal == 1 || b.diagonal == 2)
			++split[b.diagonal];
		if (b.type == EMBT_WATER && b.height >= 0.f)
			++rivers; // dry land turned to water: carved by a river
		if (i == 0 || b.height < low)
			low = b.height;
		if (i == 0 || b.height > high)
			high = b.height;
	}
	std::printf("split 1 blocks: %d\n", split[1]);
	std::printf("split 2 blocks: %d\n", split[2]);
	std::printf("lowest height: %.9g\n", static_cast<double>(low));
	std::printf("highest height: %.9g\n", static_cast<double>(high));
	std::printf("river cells: %d\n", rivers);
}

void printAscii(CWorldMapSceneNode& node, bool color)
{
	for (s32 y = 0; y < node.MapHeight; ++y)
	{
		s32 shown = -1; // the colour in force on this line
		for (s32 x = 0; x < node.MapWidth; ++x)
		{
			const s32 t = node.getMapBlock(x, y).type;
			const bool known = t >= 0 && t < 8;
			if (color && known && t != shown)
			{
				std::printf("\033[%sm", TypeColours[t]);
				shown = t;
			}
			else if (color && !known && shown != -1)
			{
				std::fputs("\033[0m", stdout);
				shown = -1;
			}
			std::putchar(known ? TypeChars[t] : '?');
		}
		if (color && shown != -1)
			std::fputs("\033[0m", stdout);
		std::putchar('\n');
	}
	std::putchar('\n');
	for (s32 t = 0; t < 8; ++t)
	{
		if (color)
			std::printf("\033[%sm%c\033[0m %s\n", TypeColours[t], TypeChars[t], TypeNames[t]);
		else
			std::printf("%c %s\n", TypeChars[t], TypeNames[t]);
	}
}

void printDump(const CWorldMapSceneNode& node)
{
	std::printf("world %d %d %u\n", static_cast<int>(node.MapWidth),
		static_cast<int>(node.MapHeight), seedOfWorld());
	std::printf("ice %d\n", iceBeforeRivers(node));

	for (s32 y = 0; y < node.MapHeight; ++y)
		for (s32 x = 0; x < node.MapWidth; ++x)
		{
			const MapBlock& b = node.Blocks[x + y * node.MapWidth];
			std::printf("block %d %d %.9g %d %d\n", static_cast<int>(x), static_cast<int>(y),
				static_cast<double>(b.height), static_cast<int>(b.type),
				static_cast<int>(b.diagonal));
		}

	for (u32 i = 0; i < node.Vertices.size(); ++i)
	{
		const video::S3DVertex& v = node.Vertices[i];
		std::printf("vertex %u %.9g %.9g %.9g %.9g %.9g %.9g 0x%08x %.9g %.9g\n", i,
			static_cast<double>(v.Pos.X), static_cast<double>(v.Pos.Y),
			static_cast<double>(v.Pos.Z), static_cast<double>(v.Normal.X),
			static_cast<double>(v.Normal.Y), static_cast<double>(v.Normal.Z),
			static_cast<unsigned>(v.Color.color), static_cast<double>(v.TCoords.X),
			static_cast<double>(v.TCoords.Y));
	}

	for (u32 k = 0; k < node.Indices.size() / 3; ++k)
		std::printf("tri %u %u %u %u\n", k, static_cast<unsigned>(node.Indices[3 * k]),
			static_cast<unsigned>(node.Indices[3 * k + 1]),
			static_cast<unsigned>(node.Indices[3 * k + 2]));

	const core::aabbox3d<f32>& box = node.Box;
	std::printf("box %.9g %.9g %.9g %.9g %.9g %.9g\n", static_cast<double>(box.MinEdge.X),
		static_cast<double>(box.MinEdge.Y), static_cast<double>(box.MinEdge.Z),
		static_cast<double>(box.MaxEdge.X), static_cast<double>(box.MaxEdge.Y),
		static_cast<double>(box.MaxEdge.Z));
}

// The world through writer into path and its companions, or to standard
// output for path "-"; 0 or 1 as the exit code.
int writeWorld(IWorldWriter& writer, const WorldMesh& mesh, const std::string& path)
{
	std::vector<ExportFile> list;
	if (!writer.writeWorld(mesh, path, list))
		return failure("cannot write " + path + ": the world does not encode in its format");
	if (path == "-")
	{
		if (list.size() != 1) // parsing lets only the formats of one file through
			return failure("cannot write standard output: the format has companion files");
		return failureOr(writeStandardOutput(list[0].Bytes));
	}
	return failureOr(writeOutputs(list));
}

int run(const Options& options)
{
	if (writesFile(options.Command) && platform::isReservedDeviceName(options.Output))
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

	{
		platform::StandardOutputAside quiet(options.Quiet);
		if (!quiet.ok())
			return failure("cannot keep standard output clean");
		if (options.SeedGiven)
			startAtSeed(options.Seed);
		else
			startAtWorld(static_cast<s32>(options.World)); // not the worlds before it
		world.Node = new CWorldMapSceneNode(world.Device->getSceneManager());
	}
	CWorldMapSceneNode& node = *world.Node;

	switch (options.Command)
	{
	case ECMD_SUMMARY:
		printSummary(node, options);
		break;
	case ECMD_ASCII:
		printAscii(node, options.Color);
		break;
	case ECMD_DUMP:
		printDump(node);
		break;
	case ECMD_PNG:
	{
		const s32 scale = static_cast<s32>(options.Scale);
		const core::dimension2d<u32> size(node.MapWidth * scale, node.MapHeight * scale);
		video::IImage* picture = world.Driver->createImage(video::ECF_R8G8B8, size);
		if (!picture)
			return failure("cannot create a picture of " + std::to_string(size.Width) + " x "
				+ std::to_string(size.Height) + " pixels");
		picture->fill(video::SColor(255, 0, 0, 0));
		const bool drawn = drawMap(node, world.Atlas, picture, scale);
		std::string bytes;
		const std::string encoded = drawn ? encodePicturePng(*picture, bytes) : "";
		picture->drop();
		if (!drawn)
			return failure("the map mesh has a vertex index or position out of range");
		if (!encoded.empty())
			return failure("cannot write " + std::string(options.Output == "-"
				? "standard output" : options.Output) + ": " + encoded);
		if (failureOr(writeOutput(options.Output, bytes)) != 0)
			return 1;
		break;
	}
	case ECMD_EXPORT:
	case ECMD_HEIGHTMAP:
	{
		const WorldMesh mesh = options.SeedGiven
			? WorldMesh(node, world.Atlas, "Selvarinth seed " + std::to_string(options.Seed))
			: WorldMesh(node, world.Atlas, options.World);
		if (!mesh.valid())
			return failure("the map mesh has a vertex index or position out of range");
		CHeightmapWriter heights;
		IWorldWriter& writer = options.Command == ECMD_EXPORT ? *options.Writer : heights;
		if (writeWorld(writer, mesh, options.Output) != 0)
			return 1;
		// beside a heightmap on standard output they are a note on stderr
		FILE* const told = options.Output == "-" ? stderr : stdout;
		if (options.Command == ECMD_HEIGHTMAP && !(told == stderr && options.Quiet))
			std::fprintf(told, "lowest height: %.9g\nhighest height: %.9g\n",
				static_cast<double>(heights.Lowest), static_cast<double>(heights.Highest));
		break;
	}
	case ECMD_NONE:
	case ECMD_COUNT:
		break;
	}

	return flushStdout();
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	platform::useBinaryStandardStreams(); // the same bytes as on any other system
	// the dump runs to some 70,000 lines
	static char buffer[1 << 16];
	std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

	Options options;
	const int parsed = parseArguments(argc, argv, options);
	if (parsed >= 0)
		return parsed == 0 ? flushStdout() : parsed; // --help and --version fail like any output

	removeTemporariesOnSignal();
	try
	{
		return run(options);
	}
	catch (const std::bad_alloc&)
	{
		return failure("out of memory");
	}
}
