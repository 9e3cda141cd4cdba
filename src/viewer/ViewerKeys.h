// The viewer's keys in one table: each line of --help, the manual page's
// controls and the overlay is a row, and the event receiver and the camera's
// key map read what each key does from the same rows.

#ifndef SELVARINTH_VIEWER_KEYS_H_INCLUDED
#define SELVARINTH_VIEWER_KEYS_H_INCLUDED

#include <irrlicht.h>

#include <vector>

//! What a key does.
enum E_VIEWER_ACTION
{
	EVA_LOOK,          //!< the mouse, the camera's own
	EVA_MOVE_FORWARD,  //!< the camera's too, through its key map
	EVA_MOVE_BACKWARD,
	EVA_STRAFE_LEFT,
	EVA_STRAFE_RIGHT,
	EVA_RISE,          //!< while held
	EVA_SINK,          //!< while held
	EVA_FASTER,
	EVA_SLOWER,
	EVA_NEXT_WORLD,
	EVA_PREVIOUS_WORLD,
	EVA_GROUND_CLAMP,
	EVA_POINTER,
	EVA_SCREENSHOT,
	EVA_HELP,
	EVA_HOME,          //!< the whole map from above
	EVA_PRINT_VIEW,    //!< the view as --view on standard output
	EVA_READOUT,       //!< the overlay's line on where the camera is
	EVA_CLEAN_SCREENSHOT, //!< a screenshot without the overlay
	EVA_TOP_VIEW,      //!< the orthographic view from above, and back
	EVA_SKY_CAPTURE,   //!< the sky around the camera as files for a skybox
	EVA_QUIT           //!< Esc, which the escape receiver takes first
};

//! A key and what it does: by its code, or with the code KEY_KEY_CODES_COUNT
//! by the character it types wherever the keyboard has it.
struct SViewerKey
{
	irr::EKEY_CODE Key;
	wchar_t Char;
	E_VIEWER_ACTION Action;
	bool Shift = false; //!< with Shift held; a key without Shift takes Shift too unless a row has it with
};

//! One line of the keys, as --help and the manual page name them and the overlay shows them.
struct SViewerKeyRow
{
	const char* Label;        //!< --help's and the manual page's: "N, Page Down"
	const char* Does;         //!< --help's: "the next world"
	const char* OverlayLabel; //!< "N or Page Down"
	const char* OverlayDoes;  //!< "next world"
	irr::u32 OverlayLine;     //!< the overlay's line, from 0; rows keep their order within it
	std::vector<SViewerKey> Keys; //!< none for the mouse and the wheel, which are not keys
};

//! The rows in --help's order.
const std::vector<SViewerKeyRow>& viewerKeys();

//! Whether an action is the camera's own, which the viewer leaves to it.
inline bool cameraAction(E_VIEWER_ACTION action)
{
	return action <= EVA_STRAFE_RIGHT;
}

//! The first-person camera's key map: the rows' movement keys.
irr::core::array<irr::SKeyMap> viewerKeyMap();

#endif
