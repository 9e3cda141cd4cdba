/*
 * Turns key and mouse events into requests for the frame loop, and tracks whether the climb keys
 * are held. OnEvent offers each event to Escape first, then looks a key up in viewerKeys() and
 * passes its action to act. Requests gather in Pending until takeRequests empties it; Rising and
 * Sinking follow press and release instead.
 */
#include "viewer/CViewerControls.h"

using namespace irr;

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
			// One step an event, however far the wheel turned: 2.5 counts as 1, -0.5 as -1.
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
	const SViewerKey* byCharacter = nullptr;
	const SViewerKey* byCode = nullptr;
	for (const SViewerKeyRow& row : viewerKeys())
		for (const SViewerKey& k : row.Keys)
		{
			// For Shift+F12 a row with Shift beats a plain F12 row whichever comes first; without
			// Shift held it cannot match.
			if (k.Key == KEY_KEY_CODES_COUNT)
				byCharacter = byCharacter ? byCharacter : k.Char == c ? &k : nullptr;
			else if (k.Key == event.KeyInput.Key && !cameraAction(k.Action)
				&& (k.Shift == event.KeyInput.Shift || (!k.Shift && !byCode)))
				byCode = &k; // with Shift as held first, else without
		}
	if (byCode)
		return act(byCode->Action, down);
	// a key by its character only when its code means nothing of its own
	return byCharacter && act(byCharacter->Action, down);
}

bool CViewerControls::act(E_VIEWER_ACTION action, bool down)
{
	switch (action)
	{
	case EVA_RISE:
		Rising = down;
		break;
	case EVA_SINK:
		Sinking = down;
		break;
	case EVA_NEXT_WORLD:
		// Adds 1 on the press and 0 on the release, which is still taken.
		Pending.WorldSteps += down;
		break;
	case EVA_PREVIOUS_WORLD:
		Pending.WorldSteps -= down;
		break;
	case EVA_FASTER:
		Pending.SpeedSteps += down;
		break;
	case EVA_SLOWER:
		Pending.SpeedSteps -= down;
		break;
	case EVA_SCREENSHOT:
		Pending.Screenshots += down;
		break;
	case EVA_GROUND_CLAMP:
		// Two presses before takeRequests cancel out.
		Pending.ToggleGroundClamp ^= down;
		break;
	case EVA_POINTER:
		Pending.TogglePointer ^= down;
		break;
	case EVA_HELP:
		Pending.ShowHelp ^= down;
		break;
	case EVA_CLEAN_SCREENSHOT:
		Pending.CleanScreenshots += down;
		break;
	case EVA_HOME:
		// Set, not flipped: a second press before takeRequests still asks once.
		Pending.Home |= down;
		break;
	case EVA_TOP_VIEW:
		Pending.ToggleTopView ^= down;
		break;
	case EVA_PRINT_VIEW:
		Pending.PrintView |= down;
		break;
	case EVA_READOUT:
		Pending.ToggleReadout ^= down;
		break;
	case EVA_SKY_CAPTURE:
		Pending.SkyCaptures += down;
		break;
	default: // the camera's, and Esc, which the escape receiver took
		return false;
	}
	return true;
}

SViewerRequests CViewerControls::takeRequests()
{
	const SViewerRequests taken = Pending;
	// Without this reset the next call would hand out the same presses again.
	Pending = SViewerRequests();
	return taken;
}
