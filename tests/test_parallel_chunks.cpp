// Work in chunks on the cores: the chunks each call gets, on one thread as on
// several; and how many workers a step starts when not told, from the
// affinity mask, a CPU quota and SELVARINTH_THREADS.

#include "world/ParallelChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using irr::u32;

// Every chunk at most the size asked for, the chunks in a row covering the
// range once; on one thread each one in order, on the calling thread. A
// caller that keeps a result by first / chunk, or that takes first alone,
// relies on both.
TEST(ForEachChunk, EveryChunkKeepsItsBoundOnOneThreadAsOnSeveral)
{
	const struct { u32 Count, Chunk; } cases[] = {
		{ 0, 4 }, { 1, 1 }, { 7, 1 }, { 10, 3 }, { 12, 3 }, { 5, 100 }, { 100, 0 }, { 1000, 64 },
	};
	for (const auto& c : cases)
		for (u32 threads : { 1u, 2u, 3u })
		{
			SCOPED_TRACE(std::to_string(c.Count) + " in chunks of " + std::to_string(c.Chunk) + " on " +
				std::to_string(threads));
			std::mutex lock;
			std::vector<std::pair<u32, u32>> calls;
			bool onCaller = true;
			const std::thread::id caller = std::this_thread::get_id();
			forEachChunk(c.Count, c.Chunk, threads, [&](u32 first, u32 end) {
				const std::lock_guard<std::mutex> hold(lock);
				calls.emplace_back(first, end);
				onCaller = onCaller && std::this_thread::get_id() == caller;
			});
			const u32 chunk = std::max(c.Chunk, 1u);
			if (threads == 1)
			{
				EXPECT_TRUE(onCaller);
				EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end())) << "not in order";
			}
			std::sort(calls.begin(), calls.end());
			u32 next = 0;
			for (const auto& call : calls)
			{
				EXPECT_EQ(call.first, next);
				EXPECT_EQ(call.first % chunk, 0u);
				EXPECT_LT(call.first, call.second);
				EXPECT_LE(call.second - call.first, chunk);
				EXPECT_TRUE(call.second - call.first == chunk || call.second == c.Count) << "a short chunk inside";
				next = call.second;
			}
			EXPECT_EQ(next, c.Count);
		}
}

// A chunk that throws ends the work: on one thread no later chunk runs, and
// the exception reaches the caller either way.
TEST(ForEachChunk, AThrowingChunkStopsTheRestAndReachesTheCaller)
{
	for (u32 threads : { 1u, 2u })
	{
		std::mutex lock;
		std::vector<u32> firsts;
		EXPECT_THROW(forEachChunk(100, 10, threads, [&](u32 first, u32) {
			{
				const std::lock_guard<std::mutex> hold(lock);
				firsts.push_back(first);
			}
			if (first == 30)
				throw std::runtime_error("chunk 3");
		}), std::runtime_error) << threads << " threads";
		if (threads == 1)
		{
			EXPECT_EQ(firsts, (std::vector<u32>{ 0, 10, 20, 30 }));
		}
	}
}

// SELVARINTH_THREADS: a whole number from 1 to MostWorkers, nothing else; an
// empty value is none.
TEST(Workers, TheVariableTakesAWholeNumberOfWorkersAndNothingElse)
{
	const struct { const char* Text; bool Read; u32 Count; } cases[] = {
		{ nullptr, true, 0 }, { "", true, 0 }, { "1", true, 1 }, { "2", true, 2 }, { "007", true, 7 },
		{ "1024", true, 1024 }, { "1025", false, 0 }, { "0", false, 0 }, { "00", false, 0 }, { "-1", false, 0 },
		{ "+2", false, 0 }, { " 2", false, 0 }, { "2 ", false, 0 }, { "2x", false, 0 }, { "1.5", false, 0 },
		{ "abc", false, 0 }, { "99999999999999999999", false, 0 }, { "4294967298", false, 0 },
	};
	for (const auto& c : cases)
	{
		const std::string text = c.Text ? std::string("'") + c.Text + "'" : "unset";
		u32 count = 99;
		EXPECT_EQ(readWorkers(c.Text, count), c.Read) << text;
		EXPECT_EQ(count, c.Count) << text;
		EXPECT_EQ(workersRefusal(c.Text).empty(), c.Read) << text;
	}
	EXPECT_EQ(workersRefusal("abc"), "SELVARINTH_THREADS takes a number of workers from 1 to 1024, not 'abc'");
}

// The mask's processors, no more than the quota's, at least one; the
// variable, when it can be read, over both.
TEST(Workers, TheMaskBoundedByTheQuotaUnlessTheVariableSaysOtherwise)
{
	const struct { u32 Affinity, Quota; const char* Text; u32 Expected; } cases[] = {
		{ 64, 0, nullptr, 64 },  // no quota
		{ 2, 0, nullptr, 2 },    // taskset -c 0-1 on a large machine
		{ 1, 0, nullptr, 1 },
		{ 0, 0, nullptr, 1 },    // the system did not say
		{ 0, 3, nullptr, 1 },
		{ 64, 2, nullptr, 2 },   // a container held to two processors' time
		{ 2, 8, nullptr, 2 },    // a quota larger than the mask
		{ 4, 4, nullptr, 4 },
		{ 64, 2, "", 2 },
		{ 64, 2, "6", 6 },       // the variable over both
		{ 1, 0, "3", 3 },
		{ 8, 0, "1", 1 },
		{ 8, 3, "abc", 3 },      // one the programs would refuse counts as none
		{ 8, 0, "0", 8 },
	};
	for (const auto& c : cases)
		EXPECT_EQ(decideWorkers(c.Affinity, c.Quota, c.Text), c.Expected)
			<< "mask " << c.Affinity << ", quota " << c.Quota << ", variable " << (c.Text ? c.Text : "unset");
	EXPECT_GE(defaultWorkers(), 1u);
	EXPECT_EQ(chunkThreads(1000, 0), std::min(defaultWorkers(), 256u));
	EXPECT_EQ(chunkThreads(1, 0), 1u);
}
