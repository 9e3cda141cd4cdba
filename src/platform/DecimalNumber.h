// The one reading of a number both programs take from outside, in options and
// in the environment alike.

#ifndef SELVARINTH_DECIMAL_NUMBER_H_INCLUDED
#define SELVARINTH_DECIMAL_NUMBER_H_INCLUDED

//! Reads text, decimal digits only (no sign, no spaces, leading zeros taken),
//! from low to high into value; false, value left as it was, for anything else
//! or a number past high, however many digits it has.
inline bool parseDecimal(const char* text, unsigned long long low, unsigned long long high,
	unsigned long long& value)
{
	if (!text || !*text)
		return false;
	unsigned long long v = 0;
	for (const char* p = text; *p; ++p)
	{
		if (*p < '0' || *p > '9')
			return false;
		const unsigned long long digit = static_cast<unsigned long long>(*p - '0');
		if (digit > high || v > (high - digit) / 10)
			return false;
		v = v * 10 + digit;
	}
	if (v < low)
		return false;
	value = v;
	return true;
}

#endif
