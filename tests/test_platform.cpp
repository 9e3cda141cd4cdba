// The platform layer, on whichever platform the tests were built for: the
// same checks run on Linux and, cross-built, under Wine.

#include "files/FileNames.h"
#include "files/OutputFiles.h"
#include "platform/Platform.h"
#include "platform/ProgramMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace fs = std::filesystem;

namespace
{

// Whether this platform takes '\\' and drive letters in paths.
bool windowsPaths()
{
	// Asked at run time, so that one table of cases can carry the expectations of both platforms.
	return std::strchr(platform::PathSeparators, '\\') != nullptr;
}

// Reads in binary so that line ends come back untouched. A file that cannot be opened reads as an
// empty string, so an empty result does not prove that the file exists.
std::string contentsOf(const fs::path& file)
{
	std::ifstream in(file, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test an empty folder of its own and removes it afterwards, also when an assertion
// ended the test early.
class PlatformFiles : public testing::Test
{
protected:
	void SetUp() override
	{
		// The process id keeps test programs running at the same time out of each other's folders;
		// removing first clears what an earlier process with the same id may have left.
		Dir = fs::temp_directory_path() / ("test_platform-" + std::to_string(::getpid()));
		fs::remove_all(Dir);
		fs::create_directories(Dir);
	}
	void TearDown() override { fs::remove_all(Dir); }

	// bytes written through the layer's descriptor for an existing file
	void writeThrough(const fs::path& file, const std::string& bytes)
	{
		// A failed ASSERT here leaves only this helper, not the test that called it, which then
		// goes on to its own checks.
		const int fd = platform::openForWriting(file.string().c_str());
		ASSERT_GE(fd, 0) << std::strerror(errno);
		// write() takes an unsigned count and returns int on Windows, hence the casts; a short
		// write counts as a failure.
		ASSERT_EQ(::write(fd, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
		EXPECT_TRUE(platform::flushToDisk(fd));
		EXPECT_EQ(::close(fd), 0);
	}

	fs::path Dir;
};

} // end namespace

TEST(PlatformNames, DeviceNamesAreRefusedOnlyWhereTheSystemKeepsThem)
{
	// The name is judged by its last path component, up to the first dot, without trailing spaces
	// and in any case: "nul.tar.gz" and "NUL .glb" are devices, "NUL/w.png" is not. Only the
	// digits 1 to 9 make a port, so COM0 and COM10 are plain names.
	const struct { const char* Path; bool Device; } cases[] = {
		{ "NUL", true }, { "nul", true }, { "Nul.png", true }, { "nul.tar.gz", true },
		{ "NUL .glb", true }, { "CON", true }, { "con.txt", true }, { "PRN.stl", true },
		{ "aux", true }, { "COM1", true }, { "com9.obj", true }, { "LPT1", true },
		{ "lpt9.ply", true }, { "CONIN$", true }, { "out/NUL.png", true },
		{ "C:\\maps\\con.gltf", true }, { "C:aux.glb", true },
		{ "NULL.png", false }, { "console.glb", false }, { "COM0", false }, { "COM10", false },
		{ "LPT", false }, { "nul-atlas.png", false }, { "aNUL", false }, { "NUL/w.png", false },
		{ "", false }, { "w.glb", false },
	};
	// Where backslashes do not separate, the same names are ordinary files and the answer must be
	// false for the whole table.
	for (const auto& c : cases)
		EXPECT_EQ(platform::isReservedDeviceName(c.Path), windowsPaths() && c.Device) << "'" << c.Path << "'";
}

TEST(PlatformNames, CompanionsOfAWindowsPathAreNamedRelatively)
{
	// Without Windows paths, '\\' and ':' are ordinary characters, so "D:/maps\\sub\\w.gltf" is
	// cut only at the '/'. With them, the drive and both kinds of separator go, leaving "w.gltf".
	const struct { const char* Path; const char* Name; const char* WindowsName; } cases[] = {
		{ "w.gltf", "w.gltf", "w.gltf" },
		{ "out/w.gltf", "w.gltf", "w.gltf" },
		{ "C:\\maps\\w.gltf", "C:\\maps\\w.gltf", "w.gltf" },
		{ "C:w.gltf", "C:w.gltf", "w.gltf" },
		{ "D:/maps\\sub\\w.gltf", "maps\\sub\\w.gltf", "w.gltf" },
	};
	for (const auto& c : cases)
	{
		const std::string name = windowsPaths() ? c.WindowsName : c.Name;
		EXPECT_EQ(fileNameOf(c.Path), name) << c.Path;
		// A companion built from the full path must have the same bare name as one built from the
		// bare name, or a reference by name alone would miss it.
		EXPECT_EQ(fileNameOf(companionOf(c.Path, ".bin")), companionOf(name, ".bin")) << c.Path;
	}
}

TEST(PlatformNames, TheProgramKnowsItsOwnPath)
{
	const std::string exe = platform::executablePath();
	ASSERT_FALSE(exe.empty());
	EXPECT_TRUE(fs::path(exe).is_absolute()) << exe;
	// The stem leaves out ".exe", so one expectation serves both platforms; the test binary has to
	// keep this name.
	EXPECT_EQ(fs::path(exe).stem().string(), "test_platform") << exe;
	EXPECT_TRUE(fs::exists(exe)) << exe;
}

TEST(PlatformNames, TheWindowFailureSpeaksOfDisplayOnlyWhereThereIsOne)
{
	// Set before programLine() is called, as the line begins with this name.
	setProgramName("selvarinth");
	const std::string message = programLine(platform::windowFailureMessage());
	EXPECT_EQ(message.rfind("selvarinth: cannot open the window", 0), 0u) << message;
	// The first newline is also the last character: the message is exactly one line, and ended.
	EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
	// Elsewhere the message may or may not mention DISPLAY; nothing is asserted about it.
	if (windowsPaths())
	{
		EXPECT_EQ(message.find("DISPLAY"), std::string::npos) << message;
	}
}

TEST_F(PlatformFiles, BytesAreWrittenAsTheyAreWithoutCarriageReturns)
{
	const fs::path file = Dir / "w.glb";
	// Longer than the 11 bytes that follow, so that opening without truncating would leave a tail.
	// The stream is a temporary, closed at the end of this statement, before the layer opens the
	// file.
	std::ofstream(file, std::ios::binary) << "old contents, longer than the new";
	// The length is given because the bytes hold a zero. The rest are what a Windows text mode
	// would alter: a lone newline would gain a carriage return, and 0x1a would end the reading.
	const std::string bytes("glTF\n\r\n\x1a\0\n\xff", 11);
	writeThrough(file, bytes);
	EXPECT_EQ(contentsOf(file), bytes);

	const int fd = platform::openForReading(file.string().c_str());
	ASSERT_GE(fd, 0);
	char back[32];
	// The buffer has room to spare, so the count shows whether reading is binary too: a "\r\n"
	// folded into one character would make it fall short of 11.
	EXPECT_EQ(::read(fd, back, sizeof back), static_cast<int>(bytes.size()));
	::close(fd);
	EXPECT_EQ(std::string(back, bytes.size()), bytes);
}

TEST_F(PlatformFiles, ARenameReplacesTheDestination)
{
	const fs::path from = Dir / "new.png", to = Dir / "old.png";
	std::ofstream(from, std::ios::binary) << "new";
	std::ofstream(to, std::ios::binary) << "old";
	ASSERT_TRUE(platform::replaceFile(from.string().c_str(), to.string().c_str())) << std::strerror(errno);
	EXPECT_FALSE(fs::exists(from));
	EXPECT_EQ(contentsOf(to), "new");

	// Cleared first, so that the ENOENT below can only come from this call.
	errno = 0;
	EXPECT_FALSE(platform::replaceFile((Dir / "missing").string().c_str(), to.string().c_str()));
	EXPECT_EQ(errno, ENOENT);
	// A replacement that fails must leave the destination as it was, not remove it beforehand.
	EXPECT_EQ(contentsOf(to), "new");
}

TEST_F(PlatformFiles, TemporariesAreNewFilesWithTheirSuffixKept)
{
	// The 4 passed below is the length of ".glb", the part after the X's that must survive.
	// createTemporary() rewrites the string in place, so afterwards first and second hold the
	// names really used, though both began as one pattern.
	std::string first = (Dir / ".t-XXXXXX.glb").string(), second = first;
	const int a = platform::createTemporary(first, 4), b = platform::createTemporary(second, 4);
	ASSERT_GE(a, 0) << std::strerror(errno);
	ASSERT_GE(b, 0) << std::strerror(errno);
	::close(a);
	::close(b);
	EXPECT_NE(first, second);
	for (const std::string& name : { first, second })
	{
		EXPECT_EQ(fs::path(name).extension(), ".glb") << name;
		EXPECT_EQ(name.find("XXXXXX"), std::string::npos) << name;
		EXPECT_TRUE(fs::is_regular_file(name)) << name;
		EXPECT_EQ(fs::file_size(name), 0u) << name;
	}
	// exclusive: a name taken already is never opened again
	EXPECT_LT(platform::createExclusive(first.c_str(), 0600), 0);
	// The file made above still exists, so this is a refusal for a taken name and not some other
	// failure.
	EXPECT_EQ(errno, EEXIST);
	// With no X's before the suffix there is nothing to vary, and the call must fail rather than
	// open the name as it stands.
	std::string bad = (Dir / "no-pattern.glb").string();
	EXPECT_LT(platform::createTemporary(bad, 4), 0);
}

TEST_F(PlatformFiles, AHeldFileHasOneIdentityByEveryNameThatNoNewFileTakes)
{
	std::ofstream(Dir / "a.png") << "a";
	std::ofstream(Dir / "b.png") << "b";
	fs::create_directory(Dir / "sub");
	// An identity is the device and the index together: the same index may occur on two devices,
	// so files differ when either number does.
	unsigned long long deviceA = 0, indexA = 0, deviceB = 0, indexB = 0, deviceC = 0, indexC = 0;
	const long long a = platform::holdFile((Dir / "a.png").string(), deviceA, indexA);
	const long long b = platform::holdFile((Dir / "b.png").string(), deviceB, indexB);
	// The same file by a roundabout path: identity must come from the file, not from the spelling
	// of its name.
	const long long c = platform::holdFile((Dir / "sub" / ".." / "a.png").string(), deviceC, indexC);
	ASSERT_NE(a, -1);
	ASSERT_NE(b, -1);
	ASSERT_NE(c, -1);
	EXPECT_TRUE(deviceA != deviceB || indexA != indexB) << "two files, one identity";
	EXPECT_EQ(deviceA, deviceC);
	EXPECT_EQ(indexA, indexC);

	// while a removed file is held, the files made after it are others
	fs::remove(Dir / "a.png");
	// File systems may give a removed file's number to the next one made. Twenty new files make
	// such reuse likely to show if the hold did not prevent it.
	for (int i = 0; i < 20; ++i)
	{
		const fs::path made = Dir / ("new" + std::to_string(i) + ".png");
		std::ofstream(made) << "n";
		unsigned long long device = 0, index = 0;
		const long long n = platform::holdFile(made.string(), device, index);
		ASSERT_NE(n, -1);
		EXPECT_TRUE(device != deviceA || index != indexA) << made << " took a held file's identity";
		platform::releaseFile(n);
	}
	// Released only after the loop: a and c both hold the removed file, and letting them go
	// earlier would free its identity for the files being compared.
	for (const long long held : {a, b, c})
		platform::releaseFile(held);

	errno = 0;
	EXPECT_EQ(platform::holdFile((Dir / "missing.png").string(), deviceC, indexC), -1);
	EXPECT_EQ(errno, ENOENT);
}

// What may lie under a name that nothing may replace: a file, a folder, and
// where the system has them a link to a file and a link to nothing.
struct SOccupant
{
	// More than a label: expectUntouched() picks its check by this text, so a renamed occupant
	// must be renamed there too.
	const char* Name;
	// Puts the occupant at the first path; the second is an existing file for links to lead to. A
	// plain function pointer, so the lambdas in the table cannot capture anything.
	void (*Make)(const fs::path& at, const fs::path& victim);
	// Set for those made of symbolic links, which the tests leave out on Windows.
	bool Links;
};

const SOccupant Occupants[] = {
	{ "a file", [](const fs::path& at, const fs::path&) { std::ofstream(at, std::ios::binary) << "theirs"; }, false },
	{ "a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, false },
	{ "a link to a file", [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }, true },
	{ "a link to nothing", [](const fs::path& at, const fs::path& victim) {
		// A target beside the victim that is never made: a writer that followed the link would
		// create it.
		fs::create_symlink(victim.parent_path() / "nowhere", at); }, true },
};

// What the occupant left is as it was: nothing written through it, nothing put in its place.
void expectUntouched(const SOccupant& o, const fs::path& at, const fs::path& victim)
{
	// Checked for all kinds, though only a link leads here: a write that followed it would show in
	// the victim's contents.
	EXPECT_EQ(contentsOf(victim), "victim") << o.Name;
	// The folder and link checks use symlink_status(), which looks at the entry itself; a status
	// that followed links would call the link to nothing missing.
	if (std::string(o.Name) == "a file")
		EXPECT_EQ(contentsOf(at), "theirs");
	else if (std::string(o.Name) == "a folder")
		EXPECT_TRUE(fs::is_directory(fs::symlink_status(at))) << o.Name;
	else
		EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at))) << o.Name;
}

TEST_F(PlatformFiles, AMoveToANewNameNeverReplacesOrFollowsAnything)
{
	const fs::path victim = Dir / "victim.txt";
	std::ofstream(victim, std::ios::binary) << "victim";
	int n = 0;
	for (const SOccupant& o : Occupants)
	{
		if (o.Links && windowsPaths())
			continue; // no links made here
		// The two names are initialised in order, so both get the same number and n rises after
		// the second: from0 with at0, then from1 with at1.
		const fs::path from = Dir / ("from" + std::to_string(n) + ".png"), at = Dir / ("at" + std::to_string(n++) + ".png");
		std::ofstream(from, std::ios::binary) << "mine";
		o.Make(at, victim);
		errno = 0;
		EXPECT_FALSE(platform::moveToNew(from.string().c_str(), at.string().c_str())) << o.Name;
		// One error for every kind of occupant, a folder and a dangling link included, so that a
		// caller can take EEXIST to mean "try another name".
		EXPECT_EQ(errno, EEXIST) << o.Name << ": " << std::strerror(errno);
		// A refused move must also leave the source where it was, ready for another attempt.
		EXPECT_EQ(contentsOf(from), "mine") << o.Name;
		expectUntouched(o, at, victim);
	}
	// The free name shows that the move works at all; a function that refused everything would
	// pass the loop above.
	const fs::path from = Dir / "free-from.png", to = Dir / "free.png";
	std::ofstream(from, std::ios::binary) << "mine";
	ASSERT_TRUE(platform::moveToNew(from.string().c_str(), to.string().c_str())) << std::strerror(errno);
	EXPECT_FALSE(fs::exists(from));
	EXPECT_EQ(contentsOf(to), "mine");
}

// A foreseeable name (a screenshot's): whatever lies under it is passed
// over, the file goes under the next free one, and nothing is left beside it.
TEST_F(PlatformFiles, ANewOutputTakesTheFirstNameWhereNothingIsAndReplacesNothing)
{
	const fs::path victim = Dir / "victim.txt";
	std::ofstream(victim, std::ios::binary) << "victim";
	// Turns a try's number into a name; writeNewOutput() counts its tries from 1.
	const auto nameFor = [this](unsigned count) { return (Dir / ("shot-" + std::to_string(count) + ".png")).string(); };
	unsigned taken = 0;
	std::vector<const SOccupant*> made;
	for (const SOccupant& o : Occupants)
		if (!o.Links || !windowsPaths())
		{
			// Names are filled from 1 without gaps, so made[i] lies under nameFor(i + 1), which
			// the check further down relies on.
			o.Make(nameFor(++taken), victim);
			made.push_back(&o);
		}
	std::string path;
	ASSERT_EQ(writeNewOutput(nameFor, "first", path), "");
	// With all four occupants this is shot-5 and the next output shot-6; with the two made on
	// Windows, shot-3 and shot-4.
	EXPECT_EQ(path, nameFor(taken + 1));
	EXPECT_EQ(contentsOf(path), "first");
	// the same names again, as when the clock falls back: the next one after
	ASSERT_EQ(writeNewOutput(nameFor, "second", path), "");
	EXPECT_EQ(path, nameFor(taken + 2));
	EXPECT_EQ(contentsOf(nameFor(taken + 1)), "first");
	EXPECT_EQ(contentsOf(path), "second");
	for (unsigned i = 0; i < made.size(); ++i)
		expectUntouched(*made[i], nameFor(i + 1), victim);
	std::size_t entries = 0;
	for (const fs::directory_entry& e : fs::directory_iterator(Dir))
	{
		++entries;
		EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary left: " << e.path();
	}
	// Counting catches what the names do not: a file created through the link to nothing would be
	// one entry too many. With four occupants the sum is 7.
	EXPECT_EQ(entries, made.size() + 3) << "the victim, the occupants and the two files";

	// a folder where nothing can be made says why, under the first name
	const auto nowhere = [this](unsigned count) { return (Dir / "missing" / ("s-" + std::to_string(count) + ".png")).string(); };
	// Only a taken name is a reason to try the next count; any other failure has to end the
	// search, or it would never finish here.
	const std::string failed = writeNewOutput(nowhere, "x", path);
	EXPECT_NE(failed.find("cannot write " + nowhere(1) + ": "), std::string::npos) << failed;
}

#ifndef _WIN32
// Two viewers saving in one folder in the same second, as fast as they can:
// every shot keeps a name of its own, and none replaces another.
TEST_F(PlatformFiles, TwoWritersOfNewOutputsNeverShareOrReplaceAName)
{
	const auto nameFor = [this](unsigned count) { return (Dir / ("shot-" + std::to_string(count) + ".png")).string(); };
	const int Shots = 40;
	// A starting gate: the child blocks reading the pipe until the parent writes one byte, so that
	// both loops overlap.
	int go[2];
	ASSERT_EQ(::pipe(go), 0);
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	const std::string who = child == 0 ? "child" : "parent";
	// The child's failed expectations would be lost with its process, so it counts failures and
	// reports through its exit status. It leaves by _exit(), without the fixture's TearDown(),
	// which would delete the folder the parent is still using.
	if (child == 0)
	{
		char c;
		::close(go[1]);
		// The child has closed its own writing end, so if the parent goes away the read returns 0
		// instead of waiting for ever, and counts as a failure.
		const bool started = ::read(go[0], &c, 1) == 1;
		int failures = started ? 0 : 1;
		std::string path;
		for (int i = 0; i < Shots; ++i)
			failures += !writeNewOutput(nameFor, who + " " + std::to_string(i), path).empty();
		::_exit(failures ? 1 : 0);
	}
	::close(go[0]);
	ASSERT_EQ(::write(go[1], "g", 1), 1);
	::close(go[1]);
	std::string path;
	for (int i = 0; i < Shots; ++i)
		EXPECT_EQ(writeNewOutput(nameFor, who + " " + std::to_string(i), path), "") << i;
	int status = 0;
	// Waited for before the folder is listed, or shots still being written would be missed and
	// temporaries in use mistaken for leftovers.
	ASSERT_EQ(::waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed a shot";
	std::vector<std::string> contents;
	for (const fs::directory_entry& e : fs::directory_iterator(Dir))
		contents.push_back(contentsOf(e.path()));
	// Each shot's text is unique, from "child 0" to "parent 39", so 80 entries are expected. A
	// replaced shot lowers the count; sorting brings equal texts together for adjacent_find().
	std::sort(contents.begin(), contents.end());
	ASSERT_EQ(contents.size(), 2u * Shots) << "a shot lost or a temporary left";
	EXPECT_EQ(std::adjacent_find(contents.begin(), contents.end()), contents.end()) << "one shot twice";
}
#endif
// The processors the process may run on: at least one; on Linux a thread
// held to one processor counts one, as the affinity is its own.
TEST(PlatformProcessors, TheAffinityMaskIsCounted)
{
	EXPECT_GE(platform::affinityProcessors(), 1u);
#ifdef __linux__
	unsigned counted = 0;
	// A thread of its own, because narrowing the affinity of the test's thread would last into the
	// tests after it.
	std::thread held([&counted] {
		cpu_set_t one;
		CPU_ZERO(&one);
		// The processor it is running on is one it is allowed to use; 0 is only the fallback when
		// the system cannot tell.
		CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
		if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0)
			counted = platform::affinityProcessors();
		else
			counted = 1; // held elsewhere: nothing to compare
	});
	// Joining also makes counted readable here without a lock.
	held.join();
	EXPECT_EQ(counted, 1u);
#endif
}

// A CPU quota read from a system laid out under a folder: the cgroup v2
// mount from mountinfo, the process's cgroup from its cgroup file, the least
// cpu.max of it and the cgroups above it, quota over period rounded up.
TEST_F(PlatformFiles, TheQuotaIsTheLeastCpuMaxOfTheCgroupAndThoseAboveIt)
{
	// In a mountinfo line the fourth field is the folder of the file system that is mounted, the
	// fifth the mount point, and the type follows the lone dash. Only a line of type cgroup2
	// matters.
	const std::string unified = "36 27 0:32 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
	const std::string hybrid = "36 27 0:32 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
		"37 36 0:33 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
		"46 36 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n";
	// mountinfo writes a space in a path as the octal escape \040; the case below expects it to be
	// decoded to "/mnt/c g".
	const std::string spaced = "40 27 0:32 / /mnt/c\\040g rw - cgroup2 none rw\n";
	// The mount shows the tree from /job down, so /job has to be taken off the process's cgroup
	// path: /job/step is found at /sys/fs/cgroup/step, and /other cannot be found at all.
	const std::string rooted = "40 27 0:32 /job /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
	const std::string v1Only = "37 36 0:33 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n";
	const struct
	{
		const char* Name;
		std::string Mounts, Groups;
		std::vector<std::pair<std::string, std::string>> CpuMax; // folder, contents
		// Processors, rounded up: 150000 / 100000 is 1.5 and gives 2, 50000 / 100000 gives 1. In
		// "the least of them" the limits are 8 and 2, the level between has no file and is passed
		// over, and the answer is 2. 0 means no quota, which is also the answer for a malformed
		// line.
		unsigned Expected;
	} cases[] = {
		{ "none set", unified, "0::/a/b\n", {}, 0 },
		{ "its own, rounded up", unified, "0::/a/b\n", { { "/sys/fs/cgroup/a/b", "150000 100000\n" } }, 2 },
		{ "under one processor", unified, "0::/a/b\n", { { "/sys/fs/cgroup/a/b", "50000 100000\n" } }, 1 },
		{ "whole processors", unified, "0::/a\n", { { "/sys/fs/cgroup/a", "400000 100000\n" } }, 4 },
		{ "max, the parent's", unified, "0::/a/b\n",
			{ { "/sys/fs/cgroup/a/b", "max 100000\n" }, { "/sys/fs/cgroup/a", "300000 100000\n" } }, 3 },
		{ "the least of them", unified, "0::/a/b/c\n",
			{ { "/sys/fs/cgroup/a/b/c", "800000 100000\n" }, { "/sys/fs/cgroup/a", "200000 100000\n" } }, 2 },
		{ "the root's own", unified, "0::/\n", { { "/sys/fs/cgroup", "300000 100000\n" } }, 3 },
		{ "a hybrid system's unified mount", hybrid, "4:cpu:/x\n0::/a\n",
			{ { "/sys/fs/cgroup/unified/a", "250000 100000\n" } }, 3 },
		{ "a mount point with a space", spaced, "0::/a\n", { { "/mnt/c g/a", "100000 100000\n" } }, 1 },
		{ "a mount of a cgroup below the top", rooted, "0::/job/step\n",
			{ { "/sys/fs/cgroup/step", "200000 100000\n" } }, 2 },
		{ "a cgroup the mount does not show", rooted, "0::/other\n", { { "/sys/fs/cgroup", "200000 100000\n" } }, 0 },
		{ "cgroup v1 only", v1Only, "4:cpu:/a\n", { { "/sys/fs/cgroup/cpu/a", "200000 100000\n" } }, 0 },
		{ "no unified line", unified, "4:cpu:/a\n", { { "/sys/fs/cgroup/a", "200000 100000\n" } }, 0 },
		{ "a path climbing out", unified, "0::/a/../..\n", { { "/sys/fs/cgroup/a", "200000 100000\n" } }, 0 },
		{ "a period of 0", unified, "0::/a\n", { { "/sys/fs/cgroup/a", "100000 0\n" } }, 0 },
		{ "a quota of 0", unified, "0::/a\n", { { "/sys/fs/cgroup/a", "0 100000\n" } }, 0 },
		{ "not numbers", unified, "0::/a\n", { { "/sys/fs/cgroup/a", "lots 100000\n" } }, 0 },
		{ "a third word", unified, "0::/a\n", { { "/sys/fs/cgroup/a", "100000 100000 1\n" } }, 0 },
		{ "a number too long", unified, "0::/a\n", { { "/sys/fs/cgroup/a", "99999999999999999999999 1\n" } }, 0 },
		{ "no files at all", "", "", {}, 0 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.Name);
		const fs::path root = Dir / "root";
		// Laid out anew for each case, or a cpu.max from the case before would still be found.
		fs::remove_all(root);
		fs::create_directories(root / "proc/self");
		// An empty text means that the file is absent, not that it is there and empty.
		if (!c.Mounts.empty())
			std::ofstream(root / "proc/self/mountinfo") << c.Mounts;
		if (!c.Groups.empty())
			std::ofstream(root / "proc/self/cgroup") << c.Groups;
		for (const auto& file : c.CpuMax)
		{
			// Joined as strings on purpose: the folder begins with '/', and the path operator
			// would drop the root and name the real system's folder.
			fs::create_directories(root.string() + file.first);
			std::ofstream(root.string() + file.first + "/cpu.max") << file.second;
		}
		// Windows sets no quota these programs read
		EXPECT_EQ(platform::quotaProcessors(root.string()), windowsPaths() ? 0u : c.Expected);
	}
}
