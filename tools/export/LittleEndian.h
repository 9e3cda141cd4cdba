// LittleEndian: numbers appended to a byte buffer in the binary formats' order.

#ifndef SELVARINTH_LITTLE_ENDIAN_H_INCLUDED
#define SELVARINTH_LITTLE_ENDIAN_H_INCLUDED

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
	"glTF, PLY and STL numbers are copied as they lie in memory");

//! Appends value's bytes, least significant first, to a string or byte vector.
template <typename Bytes, typename T>
void appendLittleEndian(Bytes& out, const T& value)
{
	const char* p = reinterpret_cast<const char*>(&value);
	out.insert(out.end(), p, p + sizeof value);
}

#endif
