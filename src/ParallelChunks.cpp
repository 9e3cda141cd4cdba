#include "ParallelChunks.h"

#include <algorithm>
#include <atomic>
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

u32 chunkThreads(u32 chunks, u32 threads)
{
	if (threads == 0)
	{
		const unsigned cores = std::thread::hardware_concurrency();
		threads = cores > 0 ? cores : 1u;
	}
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
		work(0, count);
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
