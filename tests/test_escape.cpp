// The viewer's Esc receiver on the null driver: Esc closes the device and
// reaches no one else; every other event reaches the active camera, in order
// and unchanged, as with no receiver at all.

#include "viewer/CEscapeReceiver.h"
#include "InputEvents.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace irr;

namespace
{

//! Records every event the camera hands to its animators.
class CEventRecorder : public scene::ISceneNodeAnimator
{
public:
	// The base class demands this and createClone; the recorder neither moves the camera nor is
	// cloned.
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override { return 0; }
	// The camera offers events only to animators that answer true here; otherwise Seen would stay
	// empty.
	bool isEventReceiverEnabled() const override { return true; }
	bool OnEvent(const SEvent& event) override
	{
		Seen.push_back(event);
		// False leaves the event unclaimed, so recording does not change where it goes.
		return false;
	}

	std::vector<SEvent> Seen;
};

SEvent user(s32 data)
{
	SEvent e;
	// Clears the whole union, so UserData2, which same() compares, has a known value.
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_USER_EVENT;
	e.UserEvent.UserData1 = data;
	return e;
}

// Compares the union member that the event's type selects. A memcmp would also compare padding and
// bytes that this type does not use.
bool same(const SEvent& a, const SEvent& b)
{
	if (a.EventType != b.EventType)
		return false;
	switch (a.EventType)
	{
	case EET_KEY_INPUT_EVENT:
		return a.KeyInput.Key == b.KeyInput.Key && a.KeyInput.PressedDown == b.KeyInput.PressedDown
			&& a.KeyInput.Shift == b.KeyInput.Shift && a.KeyInput.Control == b.KeyInput.Control
			&& a.KeyInput.Char == b.KeyInput.Char;
	case EET_MOUSE_INPUT_EVENT:
		return a.MouseInput.Event == b.MouseInput.Event && a.MouseInput.X == b.MouseInput.X
			&& a.MouseInput.Y == b.MouseInput.Y && a.MouseInput.Wheel == b.MouseInput.Wheel
			&& a.MouseInput.ButtonStates == b.MouseInput.ButtonStates;
	case EET_USER_EVENT:
		return a.UserEvent.UserData1 == b.UserEvent.UserData1 && a.UserEvent.UserData2 == b.UserEvent.UserData2;
	default:
		return false; // no other kind is sent here
	}
}

// open() and close() stand apart from SetUp and TearDown so that a test can start again with a
// fresh device.
class EscapeReceiver : public ::testing::Test
{
protected:
	void SetUp() override { open(); }
	void TearDown() override { close(); }

	// A null device whose active camera records what reaches it, the receiver set.
	void open()
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Device->getLogger()->setLogLevel(ELL_NONE);
		scene::ICameraSceneNode* camera = Device->getSceneManager()->addCameraSceneNode();
		// The scene manager passes events to its active camera only.
		Device->getSceneManager()->setActiveCamera(camera);
		Recorder = new CEventRecorder;
		camera->addAnimator(Recorder);
		Recorder->drop(); // the camera holds it
		// The device does not own its receiver, so close() deletes it.
		Receiver = new CEscapeReceiver(Device);
		Device->setEventReceiver(Receiver);
	}

	void close()
	{
		// The device goes first, as it points to the receiver until then. Dropping it also frees
		// the camera and with it the recorder, so that pointer is only cleared.
		if (Device)
			Device->drop();
		delete Receiver;
		Device = nullptr;
		Recorder = nullptr;
		Receiver = nullptr;
	}

	IrrlichtDevice* Device = nullptr;
	CEventRecorder* Recorder = nullptr;
	CEscapeReceiver* Receiver = nullptr;
};

TEST_F(EscapeReceiver, PassesEveryOtherEventOnToTheCameraUnchangedAndKeepsRunning)
{
	const SEvent events[] = {
		mouseEvent(EMIE_MOUSE_MOVED, 600, 300),
		mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 512, 384),
		mouseEvent(EMIE_LMOUSE_LEFT_UP, 512, 384),
		mouseEvent(EMIE_MOUSE_WHEEL, 512, 384, -1.f),
		keyEvent(KEY_UP, true),
		keyEvent(KEY_UP, false),
		keyEvent(KEY_DOWN, true),
		keyEvent(KEY_LEFT, true),
		keyEvent(KEY_RIGHT, false),
		keyEvent(KEY_KEY_W, true),
		keyEvent(KEY_SPACE, true),
		keyEvent(KEY_RETURN, true),
		keyEvent(KEY_KEY_Q, true, true),
		keyEvent(KEY_F4, true),
		user(27), // an escape code, but not a key
	};
	for (const SEvent& e : events)
	{
		// This direct call shows that the receiver declines the event and does not itself feed the
		// camera. Only the post below does, so one record per event is expected.
		EXPECT_FALSE(Receiver->OnEvent(e));
		Device->postEventFromUser(e);
	}
	// Fatal on a mismatch, because the loop below indexes events by the recorder's count.
	ASSERT_EQ(Recorder->Seen.size(), sizeof(events) / sizeof(events[0]));
	for (size_t i = 0; i < Recorder->Seen.size(); ++i)
		EXPECT_TRUE(same(Recorder->Seen[i], events[i])) << "event " << i << " reached the camera changed";
	EXPECT_TRUE(Device->run()) << "an event other than Esc closed the device";
}

TEST_F(EscapeReceiver, EscPressedClosesTheDeviceAndReachesNoOneElse)
{
	const struct { SEvent event; const char* name; } cases[] = {
		{ keyEvent(KEY_ESCAPE, true), "Esc" },
		{ keyEvent(KEY_ESCAPE, true, true), "Shift+Esc" },
	};
	for (const auto& c : cases)
	{
		// A closed device does not run again, so each case needs a new one. The first pass
		// discards the device from SetUp.
		close();
		open();
		// Shows that the device was running before the key, so the false below comes from Esc.
		ASSERT_TRUE(Device->run());
		Device->postEventFromUser(c.event);
		EXPECT_FALSE(Device->run()) << c.name << " left the device running";
		EXPECT_TRUE(Recorder->Seen.empty()) << c.name << " reached the camera";
	}
}

TEST_F(EscapeReceiver, EscReleasedIsTakenButClosesNothing)
{
	// True marks the event as taken, which stops the device from passing it on to the camera. The
	// post below checks that through the device itself.
	EXPECT_TRUE(Receiver->OnEvent(keyEvent(KEY_ESCAPE, false)));
	Device->postEventFromUser(keyEvent(KEY_ESCAPE, false));
	EXPECT_TRUE(Device->run());
	EXPECT_TRUE(Recorder->Seen.empty());
}

} // end namespace
