// bake-glyphs: rasterises the printable ASCII characters of a TrueType font
// at one pixel size with FreeType and writes them as a C++ table, each
// glyph's coverage (0 to 255) its alpha, so that the tool draws antialiased
// text with no font file or font library at run time. It runs on the build
// host, also for a cross build, and its table is the same on any of them.
//   bake-glyphs FONT.ttf PIXELS NAME OUTPUT.cpp   (NAME: the SBakedFont it defines)

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

int fail(const std::string& message)
{
	std::fprintf(stderr, "bake-glyphs: %s\n", message.c_str());
	return 1;
}

// FreeType's 26.6 fixed point to whole pixels, rounded.
long pixels(long fixed)
{
	return (fixed + 32) >> 6;
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	if (argc != 5)
		return fail("usage: bake-glyphs FONT.ttf PIXELS NAME OUTPUT.cpp");
	const std::string fontPath = argv[1];
	const long size = std::strtol(argv[2], nullptr, 10);
	if (size < 4 || size > 128)
		return fail("PIXELS must be from 4 to 128");

	FT_Library library = nullptr;
	if (FT_Init_FreeType(&library))
		return fail("cannot start FreeType");
	FT_Face face = nullptr;
	if (FT_New_Face(library, fontPath.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)))
	{
		FT_Done_FreeType(library);
		return fail("cannot read the font " + fontPath);
	}

	std::ostringstream glyphs, coverage;
	unsigned long offset = 0;
	for (int c = 32; c < 127; ++c)
	{
		if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER))
		{
			FT_Done_Face(face);
			FT_Done_FreeType(library);
			return fail("the font has no glyph for '" + std::string(1, static_cast<char>(c)) + "'");
		}
		const FT_GlyphSlot g = face->glyph;
		const FT_Bitmap& b = g->bitmap;
		glyphs << "\t{" << g->bitmap_left << ", " << g->bitmap_top << ", " << b.width << ", " << b.rows
			<< ", " << pixels(g->advance.x) << ", " << offset << "}, // '" << (c == '\\' ? std::string("backslash") : std::string(1, static_cast<char>(c))) << "'\n";
		for (unsigned y = 0; y < b.rows; ++y)
		{
			coverage << "\t";
			for (unsigned x = 0; x < b.width; ++x)
				coverage << static_cast<unsigned>(b.buffer[static_cast<long>(y) * b.pitch + x]) << ",";
			coverage << "\n";
		}
		offset += static_cast<unsigned long>(b.width) * b.rows;
	}
	const long ascent = pixels(face->size->metrics.ascender);
	const long descent = -pixels(face->size->metrics.descender);
	const std::string family = face->family_name ? face->family_name : "?";
	const std::string style = face->style_name ? face->style_name : "?";
	FT_Done_Face(face);
	FT_Done_FreeType(library);

	// whole or not at all: a table cut short would still compile
	const std::string name = argv[3], path = argv[4], part = path + ".part";
	std::ofstream out(part, std::ios::binary | std::ios::trunc);
	out << "// Made by bake-glyphs from " << family << " " << style << " at " << size
		<< " pixels; rebuilt with the build, not edited.\n\n"
		"#include \"files/BakedFont.h\"\n\n"
		"namespace\n{\n\n"
		"const SBakedGlyph Glyphs[95] = {\n" << glyphs.str() << "};\n\n"
		"const unsigned char Coverage[" << (offset ? offset : 1) << "] = {\n" << coverage.str()
		<< (offset ? "" : "\t0\n") << "};\n\n"
		"} // end anonymous namespace\n\n"
		"const SBakedFont " << name << " = {" << size << ", " << ascent << ", " << descent << ", Glyphs, Coverage};\n";
	out.close();
	if (!out || std::rename(part.c_str(), path.c_str()) != 0)
	{
		std::remove(part.c_str());
		return fail("cannot write " + path);
	}
	return 0;
}
