"""The parts of the scenes that are there for a child's grown-ups, for the scene generators:

- the parental gate: a panel over the whole view that asks for three numbers written in
  words, to be tapped in order on a keypad, before a link leaves the game (the title);
- the sound switch on the title;
- the sign that a photo was kept (the decoration scene).

Each function returns plain scene-file objects (dicts). Coordinates are world units (the
view is 15 x 10, y up); UI canvases use the same units.
"""

GATE_ORDER = 50  # above every other canvas of the scene (the cross promotion's is 30)
KEY_SIZE = 1.25
KEY_STEP = 1.4
KEYPAD_TOP = 1.0  # the row of 1, 2, 3
TEXT_COLOR = [0.3, 0.2, 0.45, 1]


def _ref(id_, component=None):
    r = {"ref": id_}
    if component:
        r["component"] = component
    return r


def _obj(id_, name, pos, components, children=(), active=True):
    o = {"id": id_, "name": name}
    if not active:
        o["active"] = False
    o["position"] = [pos[0], pos[1], 0]
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def _gate_button(operation, argument=None):
    b = {"target": _ref("gateCtrl"), "component": "ParentalGate", "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return {"type": "Button", "onClick": [b]}


def _text(text, font_size, size, color=TEXT_COLOR):
    return {"type": "Text", "text": text, "fontSize": font_size, "size": list(size), "color": list(color)}


def _key(digit, pos):
    return _obj(f"gateKey{digit}", f"gateKey{digit}", pos, [
        {"type": "Image", "sprite": "gate/key", "size": [KEY_SIZE, KEY_SIZE]},
        _gate_button("keyPressed", digit),
    ], children=[
        _obj(f"gateKey{digit}Digit", f"gateKey{digit}Digit", (0, -0.03), [_text(str(digit), 0.72, (1.1, 1))]),
    ])


def _keypad():
    """1 to 9 in three rows as on a phone, 0 under 8."""
    keys = []
    for n in range(1, 10):
        row, col = divmod(n - 1, 3)
        keys.append(_key(n, ((col - 1) * KEY_STEP, KEYPAD_TOP - row * KEY_STEP)))
    keys.append(_key(0, (0, KEYPAD_TOP - 3 * KEY_STEP)))
    return keys


def _progress_marks():
    """A star per number, lit as it is tapped: the grown-up sees the keypad took the tap."""
    return [_obj(f"gateMark{n}", f"gateMark{n}", ((n - 2) * 0.6, 2.14), [
        {"type": "Image", "sprite": "common/star", "size": [0.42, 0.42], "color": [1, 1, 1, 0.3],
         "raycastTarget": False}]) for n in range(1, 4)]


def gate_objects():
    """The gate's canvas (hidden until a link asks for it) and its controller.

    The backdrop covers the view and closes the gate: a tap beside the panel is a child's.
    The canvas brings its own event system, so the gate works in a scene without one."""
    panel = _obj("gatePanel", "gatePanel", (0, -0.1), [{"type": "Image", "sprite": "gate/panel", "size": [6, 8.4]}],
                 children=[
                     _obj("gateHeading", "gateHeading", (-0.25, 3.5), [_text("Grown-ups, tap:", 0.42, (4.6, 0.6))]),
                     _obj("gateQuestion", "gateQuestion", (0, 2.8), [_text("", 0.55, (5.4, 0.8))]),
                     *_progress_marks(),
                     *_keypad(),
                     _obj("gateClose", "gateClose", (2.55, 3.75), [
                         {"type": "Image", "sprite": "common/btn_close", "size": [0.8, 0.8]}, _gate_button("close")]),
                 ])
    canvas = _obj("gateCanvas", "ParentalGateCanvas", (0, 0), [
        {"type": "Canvas", "order": GATE_ORDER},
        {"type": "EventSystem"},
    ], active=False, children=[
        _obj("gateBackdrop", "gateBackdrop", (0, 0), [
            {"type": "Image", "size": [15, 10], "color": [0.22, 0.12, 0.32, 0.62]}, _gate_button("close")]),
        panel,
    ])
    return [
        canvas,
        _obj("gateCtrl", "ParentalGate", (0, 0), [{
            "type": "ParentalGate",
            "panel": _ref("gateCanvas"),
            "question": _ref("gateQuestion", "Text"),
            "progress": [_ref(f"gateMark{n}", "Image") for n in range(1, 4)],
        }]),
    ]


def sound_button(pos, size=1.0):
    """The title's sound switch: its picture follows the setting kept in the store."""
    return _obj("sound", "soundBtn", pos, [
        {"type": "SpriteRenderer", "sprite": "common/btn_sound_on", "size": [size, size], "order": 10},
        {"type": "BoxCollider", "size": [size, size]},
        {"type": "SpriteButton", "onClick": {"target": _ref("sound"), "component": "SoundSwitch",
                                             "operation": "toggle"}},
        {"type": "SoundSwitch", "onPicture": "common/btn_sound_on", "offPicture": "common/btn_sound_off"},
    ])


def title_objects():
    """What the title holds for the grown-ups: the sound switch in its top left corner, and
    the gate before its links and the cross promotion's."""
    return [sound_button((-6.7, 4.2)), *gate_objects()]


def photo_kept_sign(pos, order):
    """The sign that a photo was kept: hidden (scale 0) until the front end keeps one."""
    return _obj("photoKept", "photoKeptSign", pos, [
        {"type": "SpriteRenderer", "sprite": "common/photo_saved", "size": [1.4, 1.4], "order": order},
        {"type": "PhotoKeptSign"},
    ])
