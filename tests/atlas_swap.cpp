// The helper of the atlas race test:
//   atlas_swap hostile FILE            writes a 19 KB PNG claiming 65536 x 65536 RGB
//   atlas_swap swap GOOD BAD TARGET    swaps GOOD and BAD into TARGET for at most 10 minutes

#include "AtlasSwap.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
	if (argc == 3 && std::strcmp(argv[1], "hostile") == 0)
	{
		std::ofstream out(argv[2], std::ios::binary);
		out << testing_support::claimingPng(65536, 65536, 100);
		return out.flush() ? 0 : 1;
	}
	if (argc == 5 && std::strcmp(argv[1], "swap") == 0)
	{
		testing_support::swapFiles(argv[2], argv[3], argv[4], 600);
		return 0;
	}
	std::fputs("usage: atlas_swap hostile FILE | atlas_swap swap GOOD BAD TARGET\n", stderr);
	return 2;
}
