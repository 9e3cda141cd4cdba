#include "CViewerControls.h"

using namespace irr;

core::array<SKeyMap> viewerKeyMap()
{
	const struct { EKEY_ACTION Action; EKEY_CODE Key; } keys[] = {
		{ EKA_MOVE_FORWARD, KEY_UP }, { EKA_MOVE_BACKWARD, KEY_DOWN },
		{ EKA_STRAFE_LEFT, KEY_LEFT }, { EKA_STRAFE_RIGHT, KEY_RIGHT },
		{ EKA_MOVE_FORWARD, KEY_KEY_W }, { EKA_MOVE_BACKWARD, KEY_KEY_S },
		{ EKA_STRAFE_LEFT, KEY_KEY_A }, { EKA_STRAFE_RIGHT, KEY_KEY_D },
	};
	core::array<SKeyMap> map;
	for (const auto& k : keys)
	{
		SKeyMap entry;
		entry.Action = k.Action;
		entry.KeyCode = k.Key;
		map.push_back(entry);
	}
	return map;
}

CViewerControls::CViewerControls(IrrlichtDevice* device)
	: Escape(device)
{
}

bool CViewerControls::OnEvent(const SEvent& event)
{
	if (Escape.OnEvent(event))
		return true;

	if (event.EventType == EET_MOUSE_INPUT_EVENT)
	{
		if (event.MouseInput.Event == EMIE_MOUSE_WHEEL)
		{
			Pending.SpeedSteps += event.MouseInput.Wheel > 0.f ? 1 : event.MouseInput.Wheel < 0.f ? -1 : 0;
			return true;
		}
		// a released pointer turns nothing; the camera never learns it moved
		return PointerReleased && event.MouseInput.Event == EMIE_MOUSE_MOVED;
	}
	if (event.EventType != EET_KEY_INPUT_EVENT)
		return false;

	const bool down = event.KeyInput.PressedDown;
	const wchar_t c = event.KeyInput.Char;
	switch (event.KeyInput.Key)
	{
	case KEY_SPACE:
		Rising = down;
		return true;
	case KEY_KEY_C:
		Sinking = down;
		return true;
	case KEY_KEY_N:
	case KEY_NEXT:
		Pending.WorldSteps += down;
		return true;
	case KEY_KEY_P:
	case KEY_PRIOR:
		Pending.WorldSteps -= down;
		return true;
	case KEY_PLUS:
	case KEY_ADD:
		Pending.SpeedSteps += down;
		return true;
	case KEY_MINUS:
	case KEY_SUBTRACT:
		Pending.SpeedSteps -= down;
		return true;
	case KEY_F12:
		Pending.Screenshots += down;
		return true;
	case KEY_KEY_G:
		Pending.ToggleGroundClamp ^= down;
		return true;
	case KEY_KEY_M:
		Pending.TogglePointer ^= down;
		return true;
	case KEY_F1:
	case KEY_KEY_H:
		Pending.ShowHelp |= down;
		return true;
	default:
		break;
	}
	// keyboards where + and - are shifted or elsewhere still name the character
	if (c == L'+' || c == L'-')
	{
		Pending.SpeedSteps += down ? (c == L'+' ? 1 : -1) : 0;
		return true;
	}
	return false;
}

SViewerRequests CViewerControls::takeRequests()
{
	const SViewerRequests taken = Pending;
	Pending = SViewerRequests();
	return taken;
}
