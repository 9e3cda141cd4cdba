#include "world/ParallelChunks.h"

#include "platform/DecimalNumber.h"
#include "platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

using namespace irr;

// Chunks are taken in order from one counter, the calling thread among the
// takers, so a thread the system refuses leaves fewer workers rather than
// work undone. A chunk that throws stops the taking: the others finish what
// they hold, and the first exception goes on from the calling thread, where
// the generation that asked for the work can unwind as it would alone.

// The default follows what the process is given, not what the machine has:
// under taskset, in a container held to two processors, or in a batch job's
// share of a large node, a worker for each of the machine's processors
// would only wait for its turn. A cgroup's quota allows so many processors'
// time whichever processors run it, so it bounds the count too.

bool readWorkers(const char* text, u32& count)
{
	count = 0;
	if (!text || !*text)
		return true;
	unsigned long long n = 0;
	if (!parseDecimal(text, 1, MostWorkers, n))
		return false;
	count = static_cast<u32>(n);
	return true;
}

std::string workersRefusal(const char* text)
{
	u32 count;
	if (readWorkers(text, count))
		return "";
	return std::string(WorkersVariable) + " takes a number of workers from 1 to " + std::to_string(MostWorkers)
		+ ", not '" + text + "'";
}

u32 decideWorkers(u32 affinity, u32 quota, const char* text)
{
	u32 asked;
	if (readWorkers(text, asked) && asked > 0)
		return asked;
	u32 n = std::max<u32>(affinity, 1);
	if (quota > 0)
		n = std::min(n, quota);
	return n;
}

u32 defaultWorkers()
{
	static const u32 workers =
		decideWorkers(platform::affinityProcessors(), platform::quotaProcessors(), std::getenv(WorkersVariable));
	return workers;
}

u32 chunkThreads(u32 chunks, u32 threads)
{
	if (threads == 0)
		threads = defaultWorkers();
	return std::max<u32>(1, std::min<u32>(chunks, std::min(threads, 256u)));
}

void forEachChunk(u32 count, u32 chunk, u32 threads, const std::function<void(u32, u32)>& work)
{
	if (count == 0)
		return;
	chunk = std::max<u32>(chunk, 1);
	const u32 chunks = count / chunk + (count % chunk != 0);
	threads = chunkThreads(chunks, threads);
	if (threads == 1)
	{
		// the same chunks, in order: a caller may keep a result for each
		for (u32 begin = 0; begin < count; begin += std::min(count - begin, chunk))
			work(begin, begin + std::min(count - begin, chunk));
		return;
	}

	std::atomic<u32> next(0);
	std::atomic<bool> failed(false);
	std::exception_ptr first;
	std::mutex firstLock;
	const auto take = [&] {
		for (;;)
		{
			const u32 c = next.fetch_add(1, std::memory_order_relaxed);
			if (c >= chunks || failed.load(std::memory_order_relaxed))
				return;
			try
			{
				const u32 begin = c * chunk;
				work(begin, std::min(count - begin, chunk) + begin);
			}
			catch (...)
			{
				const std::lock_guard<std::mutex> hold(firstLock);
				if (!first)
					first = std::current_exception();
				failed.store(true, std::memory_order_relaxed);
				return;
			}
		}
	};

	std::vector<std::thread> workers;
	try
	{
		workers.reserve(threads - 1);
		for (u32 i = 1; i < threads; ++i)
			workers.emplace_back(take);
	}
	catch (const std::system_error&)
	{
	}
	catch (const std::bad_alloc&)
	{
	}
	take();
	for (std::thread& t : workers)
		t.join();
	if (first)
		std::rethrow_exception(first);
}
