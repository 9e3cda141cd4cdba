// The benchmarks' main: Google Benchmark's console report, on standard error,
// since standard output carries the map node's ice line.

#ifndef SELVARINTH_BENCHMARK_MAIN_H_INCLUDED
#define SELVARINTH_BENCHMARK_MAIN_H_INCLUDED

#include <benchmark/benchmark.h>

#include <iostream>

inline int runBenchmarks(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::ConsoleReporter reporter;
	reporter.SetOutputStream(&std::cerr);
	reporter.SetErrorStream(&std::cerr);
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}

#endif
