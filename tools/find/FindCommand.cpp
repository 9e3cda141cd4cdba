/*
 * Searches a range of world seeds for those a query matches and writes one line per hit, in seed
 * order whatever the number of threads. runFind cuts the range into numbered batches that worker
 * threads take under one lock; the calling thread consumes their results strictly by number, so
 * output and checkpoint describe an unbroken run of seeds. The texts written here are also read
 * back here, by a resumed search and by runMerge, which joins the outputs of shards, so writers
 * and readers of a format must change together. A stop signal or a worker's failure ends the
 * search, but hits already consumed are still written.
 */
#include "find/FindCommand.h"
#include "files/AtomicFiles.h"
#include "world/ParallelChunks.h"
#include "platform/Platform.h"
#include "platform/ProgramMessage.h"
#include "world/WavefrontSmooth.h"
#include "options/WorldOptions.h"
#include "world/WorldLanes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <mutex>
#include <sstream>
#include <thread>

using namespace irr;

namespace
{

// The signal that asked the search to stop, or 0; set by the handler alone.
std::atomic<int> StopSignal(0);

extern "C" void stopSearch(int signal)
{
	// A signal handler may do little more than store to a lock-free atomic. It wakes no thread, so
	// workers test the value between sets of worlds and runFind's loop polls it.
	StopSignal.store(signal);
}

// Ctrl+C and SIGTERM stop the search between worlds; one ignored by whoever
// started the program stays ignored.
void catchStops()
{
	platform::stopOnInterrupt(stopSearch); // on Windows the console's Ctrl+C, which no std::signal hears first
}

// Returns 1, the exit status, so that a caller can report and leave in one statement.
int failure(const std::string& message)
{
	programMessage(message);
	return 1;
}

// Ten digits at most keep the value below 10000000000, so the loop cannot wrap 64 bits before the
// check against high. Ten are also just enough for 4294967296, a checkpoint's next seed once the
// last 32-bit seed is done. Empty text, signs and blanks are refused. On failure value may already
// hold part of the number, so test the result before using it.
bool readNumber(const std::string& text, u64 high, u64& value)
{
	if (text.empty() || text.size() > 10)
		return false;
	value = 0;
	for (const char c : text)
	{
		if (c < '0' || c > '9')
			return false;
		value = value * 10 + static_cast<u64>(c - '0');
	}
	return value <= high;
}

std::string range(u64 from, u64 to)
{
	return std::to_string(from) + ".." + std::to_string(to);
}

const char* const CompletePrefix = "# complete ";
const char* const IdentityPrefix = "# selvarinth-world find --from ";

// The first line's words after the range: the query, --show and the world
// options that differ from the defaults, which shards of one search share.
std::string searchWords(const FindRequest& request)
{
	// Threads and Count are left out, so a search may be resumed with other values of them and
	// still be taken for the same one.
	std::string words;
	if (!request.Where.empty())
	{
		std::string where = request.Where;
		// The cast matters where char is signed: bytes of 128 and up, as in UTF-8 text, would be
		// negative and turn into blanks too.
		for (char& c : where)
			if (static_cast<unsigned char>(c) < 32)
				c = ' '; // a line of its own, whatever the query's blanks
		words += " --where '" + where + "'";
	}
	if (!request.Show.empty())
	{
		words += " --show ";
		for (size_t k = 0; k < request.Show.size(); ++k)
			words += (k ? "," : "") + request.Show[k].name();
	}
	// Options are spelt as on the command line: blanks in a name become dashes, and the two values
	// 128 and 64 become 128x64.
	for (const SWorldParameterValue& p : changedParameters(request.Parameters))
	{
		std::string name = p.Name;
		for (char& c : name)
			if (c == ' ')
				c = '-';
		words += " --" + name + " " + std::to_string(p.Values[0]);
		if (p.Values.size() > 1)
			words += "x" + std::to_string(p.Values[1]);
	}
	return words;
}

std::string headerLine(const std::vector<SColumn>& columns)
{
	std::string line = "seed";
	for (const SColumn& c : columns)
		line += "\t" + c.name();
	return line + "\n";
}

// Both ends count, so 0..999 with 3 hits gives "# complete 0..999: 1000 seeds, 3 hits". readShard
// rebuilds the part after the range and compares it exactly, so a change of wording here must be
// made there too.
std::string completeLine(u64 from, u64 to, u64 hits)
{
	return CompletePrefix + range(from, to) + ": " + std::to_string(to - from + 1) + " seeds, "
		+ std::to_string(hits) + " hits\n";
}

// Seeds a batch holds: some tenth of a second of one core's work, so that a
// stop is heard soon and the cores share the range evenly.
u64 batchSeeds(const SWorldParameters& parameters, u32 together)
{
	// A map of 64 x 64 has 4096 cells, and 640000 / 4096 gives 156 seeds; with 16 worlds made
	// together that is rounded up to 160. Small maps stop at 256 before the rounding, and huge
	// ones still get 1.
	const u64 cells = static_cast<u64>(parameters.MapWidth) * static_cast<u64>(parameters.MapHeight);
	const u64 seeds = std::max<u64>(1, std::min<u64>(256, 640000 / std::max<u64>(cells, 1)));
	return (seeds + together - 1) / together * together; // whole sets of worlds made together
}

// One batch's outcome: its hits' lines, in seed order.
struct Batch
{
	bool Whole = false;       // every seed of it searched
	std::vector<u32> Seeds;   // the hits'
	std::vector<std::string> Lines;
};

std::string checkpointOf(const std::string& output)
{
	return output + ".checkpoint";
}

const char* const CheckpointLine = "# selvarinth-world find checkpoint\n";

// What a checkpoint holds: the search's identity, the next seed to search
// (all before it done) and the hits so far.
struct Checkpoint
{
	std::string Identity;
	u64 Next = 0;
	u64 Hits = 0;
	std::string Lines;
};

// Four fixed lines (mark, identity, next, hits) and then the hit lines as they stand in the
// output. parseCheckpoint reads them in this order, and the count lets it notice missing lines.
std::string checkpointText(const Checkpoint& c)
{
	return CheckpointLine + c.Identity + "\nnext " + std::to_string(c.Next) + "\nhits "
		+ std::to_string(c.Hits) + "\n" + c.Lines;
}

bool readFile(const std::string& path, std::string& bytes)
{
	// Binary mode keeps the bytes as written, so the exact comparisons of identities hold on
	// Windows too. An empty file succeeds with empty bytes, and the parsers then refuse it.
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::ostringstream all;
	all << in.rdbuf();
	bytes = all.str();
	return !in.bad();
}

// A checkpoint's text read back; "" or what is wrong with it.
std::string parseCheckpoint(const std::string& text, Checkpoint& c)
{
	// c must come in empty, because hit lines are appended to it, and it is left partly filled
	// when a reason is returned.
	std::istringstream in(text);
	std::string line;
	if (!std::getline(in, line) || line + "\n" != CheckpointLine || !std::getline(in, c.Identity))
		return "not a checkpoint of find";
	if (!std::getline(in, line) || line.compare(0, 5, "next ") != 0 || !readNumber(line.substr(5), 0x100000000ull, c.Next))
		return "no next seed in it";
	if (!std::getline(in, line) || line.compare(0, 5, "hits ") != 0 || !readNumber(line.substr(5), 0xffffffffull, c.Hits))
		return "no count of hits in it";
	u64 lines = 0;
	while (std::getline(in, line))
	{
		// getline reaches the end of the file only when the last line has no newline, which every
		// written line has.
		if (in.eof())
			return "its last line is cut short";
		c.Lines += line + "\n";
		++lines;
	}
	if (lines != c.Hits)
		return "it holds " + std::to_string(lines) + " hits, not " + std::to_string(c.Hits);
	return "";
}

// Rewrites the progress line at most ten times a second.
class Progress
{
public:
	explicit Progress(bool shown, u64 total) : Shown(shown), Total(total), Started(std::chrono::steady_clock::now()) {}

	void update(u64 done, u64 hits, bool force = false)
	{
		if (!Shown)
			return;
		const auto now = std::chrono::steady_clock::now();
		if (!force && now - Last < std::chrono::milliseconds(100))
			return;
		Last = now;
		const double seconds = std::chrono::duration<double>(now - Started).count();
		const double rate = seconds > 0 && done > 0 ? done / seconds : 0.0;
		char left[64] = "?";
		if (rate > 0)
		{
			// 7325 seconds left are shown as 2:02:05. Until a seed is done there is no rate to
			// divide by, and the "?" stays.
			const u64 s = static_cast<u64>((Total - done) / rate);
			std::snprintf(left, sizeof left, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
				static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
		}
		char text[256];
		const int n = std::snprintf(text, sizeof text, "\r%llu of %llu seeds, %.0f seeds/s, %llu hits, %s left",
			static_cast<unsigned long long>(done), static_cast<unsigned long long>(Total), rate,
			static_cast<unsigned long long>(hits), left);
		// The new text overwrites the old from the carriage return on; blanks cover what remains
		// when the previous line was longer.
		std::fprintf(stderr, "%s%*s", text, Width > n ? Width - n : 0, "");
		Width = n;
		std::fflush(stderr);
	}

	void clear()
	{
		if (Shown && Width > 0)
			std::fprintf(stderr, "\r%*s\r", Width, "");
		std::fflush(stderr);
	}

private:
	bool Shown;
	u64 Total;
	std::chrono::steady_clock::time_point Started, Last;
	int Width = 0;
};

} // end anonymous namespace

std::string applyShard(const std::string& text, u64& from, u64& to)
{
	const size_t slash = text.find('/');
	u64 i = 0, n = 0;
	const u64 seeds = to - from + 1;
	if (slash == std::string::npos || !readNumber(text.substr(0, slash), 0xffffffffull, i)
		|| !readNumber(text.substr(slash + 1), 0x100000000ull, n) || n == 0 || i >= n)
		return "--shard takes I/N, a part I from 0 to N - 1 of N, not '" + text + "'";
	// With more parts than seeds, some part would have first equal to next, and an inclusive range
	// cannot express an empty part.
	if (n > seeds)
		return "--shard " + text + ": " + std::to_string(n) + " parts of " + std::to_string(seeds)
			+ " seeds leave some empty";
	// part k starts at from + floor(k x seeds / N): no part more than one seed longer than another
	const u64 first = from + i * seeds / n, next = from + (i + 1) * seeds / n;
	// Seeds 0 to 9 in 3 parts give 0..2, 3..5 and 6..9. A part ends just before the next one's
	// first seed, so the parts meet without gap or overlap, as runMerge demands.
	from = first;
	to = next - 1;
	return "";
}

std::string parseShow(const std::string& text, std::vector<SColumn>& columns)
{
	columns.clear();
	size_t start = 0;
	for (;;)
	{
		const size_t comma = text.find(',', start);
		const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
		SColumn c;
		c.Measure = findMeasure(name, c.Percent);
		if (c.Measure < 0)
			return "--show takes measures between commas; no measure '" + name + "'";
		bool repeated = false;
		for (const SColumn& o : columns)
			repeated |= o.Measure == c.Measure && o.Percent == c.Percent;
		// A repeated name is dropped without complaint and keeps its first place. The same measure
		// with and without Percent counts as two columns.
		if (!repeated)
			columns.push_back(c);
		if (comma == std::string::npos)
			return "";
		start = comma + 1;
	}
}

std::string parseIsa(const std::string& text, s32& path)
{
	static const struct
	{
		const char* Name;
		E_SMOOTH_PATH Path;
	} names[] = {{"auto", ESP_BEST}, {"scalar", ESP_SCALAR}, {"sse2", ESP_SSE2}, {"avx2", ESP_AVX2}, {"avx512", ESP_AVX512}};
	for (const auto& n : names)
		if (text == n.Name)
		{
			// path is set only on success; a refusal leaves the caller's value as it was.
			if (!smoothPathAvailable(n.Path))
				return "--isa " + text + ": this processor or this build cannot run it";
			path = n.Path;
			return "";
		}
	return "--isa takes auto, scalar, sse2, avx2 or avx512, not '" + text + "'";
}

std::vector<SColumn> outputColumns(const FindRequest& request)
{
	// The query's own columns come first, then those of --show that are not there yet. The order
	// is fixed by the request alone, so shards of one search get equal header lines, which
	// runMerge compares.
	std::vector<SColumn> columns = request.Query.columns();
	for (const SColumn& s : request.Show)
	{
		bool there = false;
		for (const SColumn& c : columns)
			there |= c.Measure == s.Measure && c.Percent == s.Percent;
		if (!there)
			columns.push_back(s);
	}
	return columns;
}

// This one line is the output's first line and the checkpoint's identity, and it is compared as
// text. Any change to its wording makes existing checkpoints count as those of another search.
std::string findIdentity(const FindRequest& request)
{
	return IdentityPrefix + std::to_string(request.From) + " --to " + std::to_string(request.To) + searchWords(request);
}

int runFind(const FindRequest& request)
{
	const std::vector<SColumn> columns = outputColumns(request);
	const u32 steps = stepsFor(columns);
	const std::string identity = findIdentity(request);
	const bool toFile = !request.Output.empty();
	const std::string checkpointPath = checkpointOf(request.Output);

	// where to start: the checkpoint's next seed, with its hits
	Checkpoint done;
	done.Identity = identity;
	done.Next = request.From;
	if (request.Resume && platform::exists(checkpointPath))
	{
		std::string text;
		if (!readFile(checkpointPath, text))
			return failure("cannot read " + checkpointPath);
		// Read into a separate object, so that done changes only after every check has passed.
		Checkpoint read;
		const std::string reason = parseCheckpoint(text, read);
		if (!reason.empty())
			return failure("cannot go on from " + checkpointPath + ": " + reason);
		if (read.Identity != identity)
			return failure("cannot go on from " + checkpointPath + ": it is of another search (" + read.Identity
				+ "); remove it to start again");
		// To + 1 is allowed: it means that the whole range was searched, and then no batch is left
		// to do.
		if (read.Next < request.From || read.Next > request.To + 1)
			return failure("cannot go on from " + checkpointPath + ": its next seed is outside the range");
		// its hits: seeds of the range searched, in order
		std::istringstream lines(read.Lines);
		std::string line;
		// Starting at -1 lets seed 0 pass the test for strictly rising seeds, which also refuses
		// duplicates.
		long long last = -1;
		while (std::getline(lines, line))
		{
			u64 seed = 0;
			if (!readNumber(line.substr(0, line.find('\t')), 0xffffffffull, seed) || seed < request.From
				|| seed >= read.Next || static_cast<long long>(seed) <= last)
				return failure("cannot go on from " + checkpointPath + ": a hit out of its range or order");
			last = static_cast<long long>(seed);
		}
		done = read;
	}
	else if (request.Resume && platform::exists(request.Output))
	{
		// done before: the same search's complete output stays as it is
		std::string text;
		// The newline belongs to the comparison: without it, a first line that merely begins with
		// this identity would match. An output without the complete line does not count as done,
		// and the search then starts from request.From.
		if (readFile(request.Output, text) && text.compare(0, identity.size() + 1, identity + "\n") == 0
			&& text.find("\n" + std::string(CompletePrefix)) != std::string::npos)
			return 0;
	}

	std::string hits = done.Lines; // kept for the file and the checkpoint
	u64 hitCount = done.Hits;
	const std::string head = identity + "\n" + headerLine(columns);
	if (!toFile)
	{
		std::fputs(head.c_str(), stdout);
		std::fflush(stdout);
	}

	// These lanes are made only to ask for their capacity. Batches of whole multiples of it keep
	// every worker's lanes full, except at the end of the range.
	const u64 perBatch = batchSeeds(request.Parameters, WorldLanes(request.Parameters,
		static_cast<E_SMOOTH_PATH>(request.Parameters.SmoothPath)).capacity());
	const u64 start = done.Next;
	// Seeds 0 to 999 in batches of 256 make 999 / 256 + 1 = 4 batches, the last one 768..999. A
	// start beyond To must be caught first, or the unsigned subtraction would wrap.
	const u64 batches = start > request.To ? 0 : (request.To - start) / perBatch + 1;
	// No more threads than batches, yet at least one even when nothing is left to search; that one
	// finds no batch and returns.
	const u32 threads = static_cast<u32>(std::max<u64>(1, std::min<u64>(request.Threads ? request.Threads : defaultWorkers(), batches)));

	std::mutex lock;
	std::condition_variable changed;
	std::map<u64, Batch> results;
	u64 taken = 0, consumed = 0;
	bool stopping = false;
	// One slow batch holds back the output of all later ones; this limit keeps their waiting
	// results from growing without end. With 8 threads it is 40 batches.
	const u64 window = 4ull * threads + 8; // batches ahead of the output at most
	const double blocks = static_cast<double>(request.Parameters.MapWidth) * request.Parameters.MapHeight;
	// a query of counts alone needs no world's grid filled
	const bool byCounts = countsSuffice(columns);
	const u32 cells = static_cast<u32>(request.Parameters.MapWidth * request.Parameters.MapHeight);

	catchStops();
	const auto search = [&]() {
		// each core its own worlds, many side by side
		WorldLanes lanes(request.Parameters, static_cast<E_SMOOTH_PATH>(request.Parameters.SmoothPath));
		std::vector<double> values;
		std::vector<u32> seeds;
		for (;;)
		{
			u64 k;
			{
				std::unique_lock<std::mutex> held(lock);
				// Sleeps while the window is full. The consumer notifies after each batch it takes
				// out, and stopping also wakes the sleepers, so none is left waiting when the
				// threads are joined.
				changed.wait(held, [&] { return stopping || taken >= batches || taken < consumed + window; });
				if (stopping || taken >= batches)
					return;
				k = taken++;
			}
			Batch batch;
			const u64 first = start + k * perBatch, last = std::min(request.To, first + perBatch - 1);
			batch.Whole = true;
			// from is 64 bits wide so that the loop ends when last is 4294967295; a 32-bit counter
			// would wrap to 0 and go on.
			for (u64 from = first; from <= last && batch.Whole; from += lanes.capacity())
			{
				if (StopSignal.load() != 0)
				{
					// A batch cut short is still handed over, but the consumer takes only whole
					// ones, so its seeds and hits are left for the next run.
					batch.Whole = false;
					break;
				}
				seeds.clear();
				for (u64 seed = from; seed <= last && seeds.size() < lanes.capacity(); ++seed)
					seeds.push_back(static_cast<u32>(seed));
				if (byCounts)
					lanes.count(seeds.data(), static_cast<u32>(seeds.size()), steps);
				else
					lanes.generate(seeds.data(), static_cast<u32>(seeds.size()), steps);
				// Goes by seeds.size() and not by the capacity, since the last set of the range
				// may be smaller.
				for (u32 i = 0; i < seeds.size(); ++i)
				{
					if (byCounts)
						measureCounts(lanes.counts(i), cells, values);
					else
						measureWorld(lanes.world(i), columns, values);
					if (!request.Query.matches(values, blocks))
						continue;
					// The seed comes first and ends at a tab or the line's end; resuming and
					// merging read it back from there to check range and order.
					std::string line = std::to_string(seeds[i]);
					for (const SColumn& c : columns)
						line += "\t" + formatValue(c, columnValue(c, values, blocks));
					batch.Seeds.push_back(seeds[i]);
					batch.Lines.push_back(line + "\n");
				}
			}
			std::lock_guard<std::mutex> held(lock);
			// Batches finish in any order; the map keeps each under its number until the consumer
			// reaches it.
			results[k] = std::move(batch);
			changed.notify_all();
		}
	};

	std::string failed;
	// whatever a worker meets (out of memory) stops the search, said once
	const auto worker = [&]() {
		try
		{
			search();
		}
		catch (const std::exception& e)
		{
			// An exception that left the thread would end the program. stopping is set under the
			// lock so that a worker about to wait cannot miss it, and a later worker's failure
			// does not replace the first.
			std::lock_guard<std::mutex> held(lock);
			if (failed.empty())
				failed = dynamic_cast<const std::bad_alloc*>(&e) ? "out of memory" : std::string("a worker failed: ") + e.what();
			stopping = true;
			changed.notify_all();
		}
	};
	std::vector<std::thread> workers;
	try
	{
		for (u32 t = 0; t < threads; ++t)
			workers.emplace_back(worker);
	}
	catch (const std::exception&)
	{
		// The exception must not leave runFind here: destroying threads that are still joinable
		// calls std::terminate. With failed set, the loop below is skipped and control goes
		// straight on to the joins.
		std::lock_guard<std::mutex> held(lock);
		stopping = true; // those started finish their batch
		failed = "cannot start the workers";
	}

	Progress progress(!request.Quiet && platform::standardErrorIsTerminal(), request.To - request.From + 1);
	u64 next = start;     // every seed before it is searched
	bool counted = false; // --count's hits found
	auto lastCheckpoint = std::chrono::steady_clock::now();
	{
		std::unique_lock<std::mutex> held(lock);
		while (failed.empty() && consumed < batches && !counted && StopSignal.load() == 0)
		{
			// The timeout is needed because the signal handler notifies nobody: a stop is noticed
			// within about 50 ms even when no batch arrives. It also keeps the progress line
			// moving.
			changed.wait_for(held, std::chrono::milliseconds(50));
			// count is asked first because operator[] would insert an empty batch. A missing or
			// partial batch ends the run here even if later ones are ready, which keeps the
			// searched seeds unbroken.
			while (!counted && results.count(consumed) && results[consumed].Whole)
			{
				Batch batch = std::move(results[consumed]);
				results.erase(consumed);
				++consumed;
				changed.notify_all();
				std::string out;
				size_t k = 0;
				for (; k < batch.Lines.size() && !counted; ++k)
				{
					out += batch.Lines[k];
					++hitCount;
					counted = request.Count && hitCount >= request.Count;
				}
				// When --count is reached, next is the seed after the last hit kept, and the
				// batch's further hits are dropped. Otherwise it is the seed after the batch: with
				// start 0 and batches of 256, the first gives 256, and the last batch is clamped
				// to give To + 1.
				next = counted ? u64(batch.Seeds[k - 1]) + 1 : std::min(request.To, start + consumed * perBatch - 1) + 1;
				if (toFile)
					hits += out;
				else if (!out.empty())
				{
					// Standard output may be a slow pipe, so the lock is released to let workers
					// deliver meanwhile. Only this thread changes consumed and hitCount, so both
					// still hold afterwards.
					held.unlock();
					std::fputs(out.c_str(), stdout);
					std::fflush(stdout);
					held.lock();
				}
			}
			progress.update(next - request.From, hitCount);
			if (toFile && request.Resume && std::chrono::steady_clock::now() - lastCheckpoint > std::chrono::seconds(1))
			{
				// next, hitCount and hits are all updated by this thread between checkpoints, so
				// together they describe one state. The lock is released for the disk work and
				// taken again before failed, which workers also write.
				done.Next = next;
				done.Hits = hitCount;
				done.Lines = hits;
				held.unlock();
				AtomicFiles file(true);
				std::string reason = file.add(checkpointPath, checkpointText(done), true);
				if (reason.empty())
					reason = file.commit();
				held.lock();
				if (!reason.empty())
					failed = reason;
				lastCheckpoint = std::chrono::steady_clock::now();
			}
		}
		// Workers may be asleep at a full window or still have batches to take; without this the
		// joins could wait for the rest of the range or for ever.
		stopping = true;
		changed.notify_all();
	}
	// Once the workers are joined, failed can be read without the lock, and an error that came
	// after the loop ended is seen as well.
	for (std::thread& t : workers)
		t.join();
	progress.clear();

	const int signal = StopSignal.load();
	// A signal that arrives after the last seed was consumed does not matter: the search counts as
	// complete and returns 0.
	const bool complete = failed.empty() && (counted || next > request.To);
	// Stays empty for a partial search, and the missing line is how a later run and readShard know
	// the output is unfinished. A --count search from 0 that ends with a hit at seed 41 writes
	// 0..41, which readShard refuses as a shard if the first line promises more.
	std::string tail;
	if (complete)
		tail = completeLine(request.From, next - 1, hitCount);

	if (toFile)
	{
		AtomicFiles file(true);
		std::string reason = file.add(request.Output, head + hits + tail);
		if (reason.empty() && request.Resume)
		{
			done.Next = next;
			done.Hits = hitCount;
			done.Lines = hits;
			// Output and checkpoint go into the same commit. A finished search removes its
			// checkpoint, since a resumed run looks for one before it looks at the output.
			reason = complete ? file.remove(checkpointPath) : file.add(checkpointPath, checkpointText(done), true);
		}
		if (reason.empty())
			reason = file.commit();
		if (!reason.empty())
			return failure(reason);
	}
	else
	{
		std::fputs(tail.c_str(), stdout);
		std::fflush(stdout);
	}
	// Reported only now, so that the hits found before the failure have been written.
	if (!failed.empty())
		return failure(failed);
	if (complete)
		return 0;
	const std::string searched = next > request.From ? "seeds " + range(request.From, next - 1) + " searched, "
		: "no seed searched, ";
	programMessage("stopped: " + searched + std::to_string(hitCount) + " hits kept; go on with "
		+ (request.Resume ? std::string("the same command") : "--from " + std::to_string(next)));
	// Only a signal leads here, as failure and completion have returned above. 128 plus its number
	// is the shells' convention: SIGINT, 2, gives 130.
	return 128 + signal;
}

namespace
{

// One shard's output as merge reads it.
struct ShardFile
{
	std::string Path;
	u64 From = 0, To = 0;
	std::string Words;  // the first line after the range
	std::string Header;
	std::string Lines;
};

bool readRange(const std::string& text, u64& from, u64& to, size_t& end)
{
	// For "0..999: 1000 seeds" the result is from 0, to 999 and end 6, the position of the colon,
	// where the caller goes on comparing.
	const size_t dots = text.find("..");
	if (dots == std::string::npos)
		return false;
	size_t stop = text.find_first_not_of("0123456789", dots + 2);
	if (stop == std::string::npos)
		stop = text.size();
	end = stop;
	return readNumber(text.substr(0, dots), 0xffffffffull, from) && readNumber(text.substr(dots + 2, stop - dots - 2), 0xffffffffull, to)
		&& from <= to;
}

// "" or why path is no complete shard output.
std::string readShard(const std::string& path, ShardFile& shard)
{
	shard.Path = path;
	std::string text;
	if (!readFile(path, text))
		return "cannot read " + path;
	std::istringstream in(text);
	std::string first;
	const std::string prefix = IdentityPrefix;
	if (!std::getline(in, first) || first.compare(0, prefix.size(), prefix) != 0)
		return path + " is no output of find";
	const size_t to = first.find(" --to ", prefix.size());
	if (to == std::string::npos || !readNumber(first.substr(prefix.size(), to - prefix.size()), 0xffffffffull, shard.From))
		return path + " is no output of find";
	// The 6 is the length of " --to ". Without further words the line ends after the number, and
	// Words stays empty; otherwise Words keeps its leading blank, so runMerge can append it as it
	// is.
	size_t wordsAt = first.find(' ', to + 6);
	if (wordsAt == std::string::npos)
		wordsAt = first.size();
	if (!readNumber(first.substr(to + 6, wordsAt - to - 6), 0xffffffffull, shard.To) || shard.From > shard.To)
		return path + " is no output of find";
	shard.Words = first.substr(wordsAt);
	if (!std::getline(in, shard.Header) || shard.Header.compare(0, 4, "seed") != 0)
		return path + " has no header line";
	std::string line;
	u64 hits = 0;
	long long last = -1;
	while (std::getline(in, line))
	{
		if (line.compare(0, std::strlen(CompletePrefix), CompletePrefix) == 0)
		{
			u64 from = 0, end = 0;
			size_t after = 0;
			const std::string rest = line.substr(std::strlen(CompletePrefix));
			// The range searched must be the one the first line promises; a search that --count
			// ended early fails here.
			if (!readRange(rest, from, end, after) || from != shard.From || end != shard.To)
				return path + " is unfinished: it searched " + rest.substr(0, after) + " of " + range(shard.From, shard.To);
			// The complete line must agree with the hits read, end in a newline and be the last
			// line; the getline succeeds only if something follows it.
			if (rest.substr(after) != ": " + std::to_string(end - from + 1) + " seeds, " + std::to_string(hits) + " hits"
				|| in.eof() || std::getline(in, line))
				return path + " is damaged: its last line does not match its hits";
			return "";
		}
		u64 seed = 0;
		const size_t tab = line.find('\t');
		if (in.eof() || !readNumber(line.substr(0, tab), 0xffffffffull, seed) || seed < shard.From || seed > shard.To
			|| static_cast<long long>(seed) <= last)
			return path + " is damaged: a hit line out of its range or order";
		last = static_cast<long long>(seed);
		shard.Lines += line + "\n";
		++hits;
	}
	return path + " is unfinished: it has no line '# complete'";
}

} // end anonymous namespace

int runMerge(const std::vector<std::string>& files, const std::string& output)
{
	if (files.empty())
		return failure("find --merge needs the files to merge");
	std::vector<ShardFile> shards(files.size());
	for (size_t k = 0; k < files.size(); ++k)
	{
		const std::string reason = readShard(files[k], shards[k]);
		if (!reason.empty())
			return failure(reason);
		// Each file is compared with the first one given, before sorting, so the message can name
		// files[0].
		if (shards[k].Words != shards[0].Words || shards[k].Header != shards[0].Header)
			return failure(files[k] + " is of another search than " + files[0]);
	}
	// Sorted by first seed, the files may be given in any order and each needs checking only
	// against its predecessor.
	std::stable_sort(shards.begin(), shards.end(), [](const ShardFile& a, const ShardFile& b) { return a.From < b.From; });
	u64 hitCount = 0;
	std::string lines;
	for (size_t k = 0; k < shards.size(); ++k)
	{
		if (k > 0)
		{
			const ShardFile& before = shards[k - 1];
			// Neighbours must meet exactly: after 0..499 the next file has to start at 500. A
			// start of 499 is an overlap, and 501 leaves seed 500 in none.
			if (shards[k].From <= before.To)
				return failure(before.Path + " and " + shards[k].Path + " overlap: both have seeds "
					+ range(shards[k].From, std::min(before.To, shards[k].To)));
			if (shards[k].From > before.To + 1)
				return failure("seeds " + range(before.To + 1, shards[k].From - 1) + " are in none of the files");
		}
		lines += shards[k].Lines;
		// Each hit line ends in one newline, so counting newlines counts hits.
		for (const char c : shards[k].Lines)
			hitCount += c == '\n';
	}
	const u64 from = shards.front().From, to = shards.back().To;
	// Built in the layout runFind writes for a complete search of the joined range, so a merged
	// output can itself be merged again.
	const std::string text = IdentityPrefix + std::to_string(from) + " --to " + std::to_string(to) + shards[0].Words
		+ "\n" + shards[0].Header + "\n" + lines + completeLine(from, to, hitCount);
	if (output.empty())
	{
		std::fputs(text.c_str(), stdout);
		return 0;
	}
	AtomicFiles file(true);
	std::string reason = file.add(output, text);
	if (reason.empty())
		reason = file.commit();
	return reason.empty() ? 0 : failure(reason);
}
