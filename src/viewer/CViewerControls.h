// The viewer's keys and mouse beyond the first-person camera's own: worlds,
// fly speed, rising and sinking, the pointer, the ground clamp, screenshots
// and the help overlay. Esc still closes the window.

#ifndef SELVARINTH_C_VIEWER_CONTROLS_H_INCLUDED
#define SELVARINTH_C_VIEWER_CONTROLS_H_INCLUDED

#include <irrlicht.h>

#include "viewer/CEscapeReceiver.h"
#include "viewer/ViewerKeys.h"

//! What the user asked for since the frame loop last took the requests.
struct SViewerRequests
{
	irr::s32 WorldSteps = 0;        //!< worlds to move on (N, Page Down) or back (P, Page Up)
	irr::s32 SpeedSteps = 0;        //!< fly speed steps up (+, wheel up) or down (-, wheel down)
	irr::u32 Screenshots = 0;       //!< F12 presses, each its own shot
	bool ToggleGroundClamp = false; //!< G
	bool TogglePointer = false;     //!< M
	irr::u32 CleanScreenshots = 0;  //!< Shift+F12 presses, shots without the overlay
	bool ShowHelp = false;          //!< F1 or H: the overlay shown, or hidden while it shows
	bool Home = false;              //!< Home
	bool ToggleTopView = false;     //!< T
	bool PrintView = false;         //!< V
	bool ToggleReadout = false;     //!< R
	irr::u32 SkyCaptures = 0;       //!< F11 presses, each its own set of sky files
};

//! The viewer's event receiver: takes its own keys, leaves movement and mouse look to the camera.
class CViewerControls : public irr::IEventReceiver
{
public:

	//! Holds no reference: the device outlives its receiver's use.
	explicit CViewerControls(irr::IrrlichtDevice* device);

	//! True for the events it takes; the camera never sees those.
	bool OnEvent(const irr::SEvent& event) override;

	//! The requests since the last call, which start again empty.
	SViewerRequests takeRequests();

	//! Whether Space (rise) is held.
	bool rising() const { return Rising; }

	//! Whether C (sink) is held.
	bool sinking() const { return Sinking; }

	//! While released, mouse moves never reach the camera: no mouse look.
	void setPointerReleased(bool released) { PointerReleased = released; }

	//! Whether the pointer is released.
	bool pointerReleased() const { return PointerReleased; }

private:

	//! Does what a key of the table does, pressed down or released; false for those it leaves alone.
	bool act(E_VIEWER_ACTION action, bool down);

	CEscapeReceiver Escape;
	SViewerRequests Pending;
	bool Rising = false;
	bool Sinking = false;
	bool PointerReleased = false;
};

#endif
