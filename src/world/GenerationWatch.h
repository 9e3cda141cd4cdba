// What a generation running on one thread tells another while it runs: how
// far it has come, and whether it is to stop. The steps add their work as
// they do it and look at the stop between steps and within the long loops.

#ifndef SELVARINTH_GENERATION_WATCH_H_INCLUDED
#define SELVARINTH_GENERATION_WATCH_H_INCLUDED

#include <irrTypes.h>

#include <atomic>
#include <exception>

//! Thrown out of a generation whose watch was told to stop; the world it leaves is part made.
class GenerationStopped : public std::exception
{
public:
	const char* what() const noexcept override { return "generation stopped"; }
};

//! Progress and the stop of one generation, shared between the thread that runs it and any that watch.
/** Work is counted in units of about a nanosecond of one core, so that the
fraction done moves evenly over steps as different as seeding and smoothing. */
struct GenerationWatch
{
	std::atomic<bool> Stop{ false };  //!< set by any thread: the steps end at their next look
	std::atomic<irr::u64> Done{ 0 };  //!< units done so far
	std::atomic<irr::u64> Total{ 0 }; //!< units the whole generation takes, set as it begins

	//! Whether the generation is to stop.
	bool stopped() const { return Stop.load(std::memory_order_relaxed); }

	//! Adds units of work done.
	void add(irr::u64 units) { Done.fetch_add(units, std::memory_order_relaxed); }

	//! Adds units, then throws GenerationStopped if the generation is to stop.
	void step(irr::u64 units)
	{
		add(units);
		if (stopped())
			throw GenerationStopped();
	}

	//! The share done, from 0 to 1 (0 before it began).
	float fraction() const
	{
		const irr::u64 total = Total.load(std::memory_order_relaxed), done = Done.load(std::memory_order_relaxed);
		return total == 0 ? 0.f : done >= total ? 1.f : static_cast<float>(static_cast<double>(done) / total);
	}
};

#endif
