"""What the scene generators give a button so that it shows what a press would do, and the
pointing hand; shared by washing.py and decoration.py.

- press_cue(button, ...): the button's PressCue (dimmed while a press does nothing), with a
  glow behind it (the way on: it swells while the button answers) and, for a step of a
  row, a done tick at its corner.
- pointing_hint(source): a canvas over everything with the hand, a UI picture that takes no
  pointer, and its PointingHint asking the controller `source` for the step's gesture.
"""

GLOW = "common/glow"
DONE_TICK = "common/done_tick"
HANDS = ["common/pointing_hand_right", "common/pointing_hand_left", "common/pointing_hand_down_right",
         "common/pointing_hand_down_left"]
HINT_SIZE = (1.6, 2.0)
HINT_WAIT = 4.0


def _child(id_, position, components, active=True, name=None):
    o = {"id": id_, "name": name or id_}
    if not active:
        o["active"] = False
    o["position"] = [position[0], position[1], 0]
    o["components"] = components
    return o


def _renderer(button):
    return next(c for c in button["components"] if c["type"] == "SpriteRenderer")


def press_cue(button, glow=True, done=False, glow_side=None, glow_order=None):
    """Adds the cue to a button object (its picture's renderer gives the sizes and the order)."""
    picture = _renderer(button)
    w, h = picture["size"]
    order = picture["order"]
    cue = {"type": "PressCue"}
    children = list(button.get("children", []))
    if glow:
        side = glow_side or round(max(w, h) * 1.7, 4)
        glow_picture = {"type": "SpriteRenderer", "sprite": GLOW, "size": [side, side],
                        "order": order - 1 if glow_order is None else glow_order}
        children.append(_child(button["id"] + "Glow", (0, 0), [glow_picture], active=False,
                               name=button["name"] + "Glow"))
        cue["glow"] = {"ref": button["id"] + "Glow"}
    if done:
        tick = {"type": "SpriteRenderer", "sprite": DONE_TICK, "size": [round(w * 0.42, 4)] * 2, "order": order + 1}
        children.append(_child(button["id"] + "Done", (round(w * 0.34, 4), round(h * 0.34, 4)), [tick], active=False,
                               name=button["name"] + "Done"))
        cue["doneMark"] = {"ref": button["id"] + "Done"}
    button["components"] = button["components"] + [cue]
    button["children"] = children
    return button


def pointing_hint(source_id, canvas_order):
    hint = {"type": "PointingHint", "source": {"ref": source_id}, "waitSeconds": HINT_WAIT,
            "hands": HANDS}
    picture = {"type": "Image", "enabled": False, "sprite": HANDS[0], "size": list(HINT_SIZE),
               "raycastTarget": False}
    return _child("hintCanvas", (0, 0), [{"type": "Canvas", "order": canvas_order}], active=True) | {
        "children": [_child("pointingHint", (0, 0), [picture, hint])]}
