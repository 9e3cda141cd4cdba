/*
 * Holds the viewer's key table and derives the first-person camera's key map from it, so that a
 * movement key is bound in a single place. viewerKeys builds the rows once and hands the same
 * vector to its callers; viewerKeyMap walks them and copies the movement keys alone, leaving the
 * other actions to whoever reads the table.
 */
#include "viewer/ViewerKeys.h"

using namespace irr;

const std::vector<SViewerKeyRow>& viewerKeys()
{
	// Built at the first call and kept until the program ends, so the returned reference stays
	// valid. A key's braces hold code, character, action and Shift, the last false when left out:
	// that alone tells plain F12 from Shift+F12.
	static const std::vector<SViewerKeyRow> rows = {
		{"mouse", "look around", "Mouse", "look", 0, {}},
		{"arrows, W A S D", "move forward, back and sideways", "Arrows or W A S D", "move", 0,
			{{KEY_UP, 0, EVA_MOVE_FORWARD}, {KEY_DOWN, 0, EVA_MOVE_BACKWARD},
			 {KEY_LEFT, 0, EVA_STRAFE_LEFT}, {KEY_RIGHT, 0, EVA_STRAFE_RIGHT},
			 {KEY_KEY_W, 0, EVA_MOVE_FORWARD}, {KEY_KEY_S, 0, EVA_MOVE_BACKWARD},
			 {KEY_KEY_A, 0, EVA_STRAFE_LEFT}, {KEY_KEY_D, 0, EVA_STRAFE_RIGHT}}},
		{"Space, C", "rise, sink", "Space / C", "rise / sink", 0,
			{{KEY_SPACE, 0, EVA_RISE}, {KEY_KEY_C, 0, EVA_SINK}}},
		// keyboards where + and - are shifted or elsewhere still type the character
		{"+ -, mouse wheel", "fly faster, slower", "+ / - or wheel", "fly speed", 1,
			{{KEY_PLUS, 0, EVA_FASTER}, {KEY_ADD, 0, EVA_FASTER},
			 {KEY_MINUS, 0, EVA_SLOWER}, {KEY_SUBTRACT, 0, EVA_SLOWER},
			 {KEY_KEY_CODES_COUNT, L'+', EVA_FASTER}, {KEY_KEY_CODES_COUNT, L'-', EVA_SLOWER}}},
		{"N, Page Down", "the next world", "N or Page Down", "next world", 2,
			{{KEY_KEY_N, 0, EVA_NEXT_WORLD}, {KEY_NEXT, 0, EVA_NEXT_WORLD}}},
		{"P, Page Up", "the previous world", "P or Page Up", "previous world", 2,
			{{KEY_KEY_P, 0, EVA_PREVIOUS_WORLD}, {KEY_PRIOR, 0, EVA_PREVIOUS_WORLD}}},
		{"G", "keep the camera above the ground, or not", "G", "keep above the ground", 1,
			{{KEY_KEY_G, 0, EVA_GROUND_CLAMP}}},
		{"M", "release the pointer (no mouse look), or take it back", "M", "release the pointer", 1,
			{{KEY_KEY_M, 0, EVA_POINTER}}},
		{"F12", "save a screenshot in the working directory", "F12", "screenshot", 3,
			{{KEY_F12, 0, EVA_SCREENSHOT}}},
		{"Shift+F12", "save a screenshot without the overlay", "Shift+F12", "without text", 3,
			{{KEY_F12, 0, EVA_CLEAN_SCREENSHOT, true}}},
		{"F11", "save the sky around you as skybox files, as --capture-sky", "F11", "sky files", 0,
			{{KEY_F11, 0, EVA_SKY_CAPTURE}}},
		{"F1, H", "show or hide the overlay", "F1 or H", "this help", 3,
			{{KEY_F1, 0, EVA_HELP}, {KEY_KEY_H, 0, EVA_HELP}}},
		{"Home", "the whole map from above its centre", "Home", "whole map", 4,
			{{KEY_HOME, 0, EVA_HOME}}},
		{"T", "the whole map straight from above, without perspective, and back", "T", "top view", 4,
			{{KEY_KEY_T, 0, EVA_TOP_VIEW}}},
		{"V", "print the view as --view on standard output", "V", "print the view", 4,
			{{KEY_KEY_V, 0, EVA_PRINT_VIEW}}},
		{"R", "show or hide the overlay's line on where you are", "R", "where you are", 4,
			{{KEY_KEY_R, 0, EVA_READOUT}}},
		{"Esc", "close the window", "Esc", "quit", 3, {{KEY_ESCAPE, 0, EVA_QUIT}}},
	};
	return rows;
}

core::array<SKeyMap> viewerKeyMap()
{
	// Indexed by the action itself, so the order must follow E_VIEWER_ACTION: EVA_STRAFE_LEFT is 3
	// and picks EKA_STRAFE_LEFT. The first slot only fills the place of EVA_LOOK, which the loop
	// passes over. Widening cameraAction needs a slot here too.
	static const EKEY_ACTION Camera[] = {
		EKA_COUNT, EKA_MOVE_FORWARD, EKA_MOVE_BACKWARD, EKA_STRAFE_LEFT, EKA_STRAFE_RIGHT};
	core::array<SKeyMap> map;
	for (const SViewerKeyRow& row : viewerKeys())
		for (const SViewerKey& k : row.Keys)
			if (cameraAction(k.Action) && k.Action != EVA_LOOK)
			{
				SKeyMap entry;
				entry.Action = Camera[k.Action];
				entry.KeyCode = k.Key;
				map.push_back(entry);
			}
	return map;
}
