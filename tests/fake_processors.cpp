// Preloaded into a program, makes the C library report SELVARINTH_FAKE_PROCESSORS
// processors, online and configured, as a machine of that many would: the
// counts std::thread::hardware_concurrency and sysconf read. The affinity
// mask is the test's to set (taskset), so that a program that asks for the
// processors it is given sees the same count either way.

#include <dlfcn.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>

namespace
{

int fakeProcessors()
{
	const char* text = std::getenv("SELVARINTH_FAKE_PROCESSORS");
	const int n = text ? std::atoi(text) : 0;
	return n > 0 ? n : 1;
}

} // end anonymous namespace

extern "C" int get_nprocs()
{
	return fakeProcessors();
}

extern "C" int get_nprocs_conf()
{
	return fakeProcessors();
}

extern "C" long sysconf(int name)
{
	if (name == _SC_NPROCESSORS_ONLN || name == _SC_NPROCESSORS_CONF)
		return fakeProcessors();
	using Sysconf = long (*)(int);
	static const Sysconf real = reinterpret_cast<Sysconf>(dlsym(RTLD_NEXT, "sysconf"));
	return real ? real(name) : -1;
}
