// The viewer's own event receiver: Esc closes the window, every other event
// goes on to the first-person camera untouched.

#ifndef SELVARINTH_C_ESCAPE_RECEIVER_H_INCLUDED
#define SELVARINTH_C_ESCAPE_RECEIVER_H_INCLUDED

#include <irrlicht.h>

//! Closes the device when Esc is pressed; takes no other event.
/** Set on the device, it sees each event before the scene manager and its
active camera; returning false hands the event on as if it were not there. */
class CEscapeReceiver : public irr::IEventReceiver
{
public:

	//! Holds no reference: the device outlives its receiver's use.
	explicit CEscapeReceiver(irr::IrrlichtDevice* device);

	//! True only for Esc, pressed or released; the press closes the device.
	bool OnEvent(const irr::SEvent& event) override;

private:

	irr::IrrlichtDevice* Device;
};

#endif
