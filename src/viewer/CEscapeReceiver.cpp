#include "viewer/CEscapeReceiver.h"

using namespace irr;

CEscapeReceiver::CEscapeReceiver(IrrlichtDevice* device)
	: Device(device)
{
}

bool CEscapeReceiver::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_KEY_INPUT_EVENT || event.KeyInput.Key != KEY_ESCAPE)
		return false;
	if (event.KeyInput.PressedDown)
		Device->closeDevice(); // run() then returns false and main ends with 0
	return true; // the release too: no one else waits for this key
}
