// Engine input events made by hand, as the device would post them.

#ifndef SELVARINTH_INPUT_EVENTS_H_INCLUDED
#define SELVARINTH_INPUT_EVENTS_H_INCLUDED

#include <irrlicht.h>

#include <cstring>

//! A key pressed (down) or released, with Shift and the character it types.
inline irr::SEvent keyEvent(irr::EKEY_CODE code, bool down, bool shift = false, wchar_t c = 0)
{
	irr::SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = irr::EET_KEY_INPUT_EVENT;
	e.KeyInput.Key = code;
	e.KeyInput.PressedDown = down;
	e.KeyInput.Shift = shift;
	e.KeyInput.Char = c;
	return e;
}

//! A mouse event at (x, y), with the wheel's turn.
inline irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT what, irr::s32 x = 0, irr::s32 y = 0, irr::f32 wheel = 0.f)
{
	irr::SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = irr::EET_MOUSE_INPUT_EVENT;
	e.MouseInput.Event = what;
	e.MouseInput.X = x;
	e.MouseInput.Y = y;
	e.MouseInput.Wheel = wheel;
	return e;
}

#endif
