"""The ad layer's parts of the scenes, for the scene generators (flow.py, decoration.py).

Each function takes or returns plain scene-file objects (dicts), so a generator only
calls it where its scene is built:

- the hand selection: the "watch a video" button (every hand is free: skin tones are
  never a reward);
- the title: the cross-promotion popup of our other games (pictures below; their links
  are "promoted_games" in config/links.json, in the same order);
- the decoration scene: locked panel buttons with their video and lock icons, and the
  background button, a locked sprite item with its badge and the "RewardedPopUp" popup.

Coordinates are world units (the view is 15 x 10, y up); UI canvases use the same units.
"""

LOCK_ICON = "common/btn_lock"
VIDEO_ICON = "common/btn_video"

# The promoted games' pictures. CrossPromotions pairs them by index with the links of
# "promoted_games" in config/links.json, which keeps every address the game opens.
PROMOTED_PICTURES = [
    "ads/promo_bubble_pop",
    "ads/promo_cupcake_maker",
    "ads/promo_pet_care",
]

# What a locked sprite item looks like while no video is ready (the scene's choice).
LOCKED_TINT = [0.62, 0.6, 0.68, 1]


def _ref(id_, component=None):
    r = {"ref": id_}
    if component:
        r["component"] = component
    return r


def _obj(id_, name, pos, components, children=(), active=True, scale=None):
    o = {"id": id_, "name": name}
    if not active:
        o["active"] = False
    o["position"] = [pos[0], pos[1], 0]
    if scale is not None:
        o["scale"] = [scale, scale, 1] if isinstance(scale, (int, float)) else list(scale)
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def _image(sprite, size, raycast=True, color=None):
    c = {"type": "Image", "sprite": sprite, "size": list(size)}
    if not raycast:
        c["raycastTarget"] = False
    if color:
        c["color"] = list(color)
    return c


def _button(target, component, operation, interactable=True):
    c = {"type": "Button", "onClick": [{"target": _ref(target), "component": component, "operation": operation}]}
    if not interactable:
        c["interactable"] = False
    return c


def _pop_states():
    """The popup: nothing at first; "RewardedPop" springs it up, holds it, and shrinks it away."""
    return [
        {"name": "hidden", "loop": False, "keys": [{"time": 0, "scale": [0, 0, 1]}]},
        {"name": "RewardedPop", "loop": False, "keys": [
            {"time": 0, "scale": [0, 0, 1]},
            {"time": 0.25, "scale": [1.1, 1.1, 1]},
            {"time": 0.4, "scale": [1, 1, 1]},
            {"time": 2.2, "scale": [1, 1, 1]},
            {"time": 2.5, "scale": [0, 0, 1]},
        ]},
    ]


# ---------------------------------------------------------------- hand selection

def selection_objects():
    """The "watch a video" button with its canvas."""
    return [
        _obj("adsCanvas", "AdsCanvas", (0, 0), [{"type": "Canvas", "order": 20}], children=[
            # Not pressable until the button knows a video is ready (a second after the start).
            _obj("watchVideo", "watchVideoBtn", (6.35, -4.05), [
                _image(VIDEO_ICON, (1.25, 1.25), color=[1, 1, 1, 0.6]),
                _button("watchVideo", "Dravik_Rewarded_Canvas", "Show_Mediation_Rewarded_Ad", interactable=False),
                {"type": "Dravik_Rewarded_Canvas"},
            ]),
        ]),
        _obj("selectionEvents", "EventSystem", (0, 0), [{"type": "EventSystem"}]),
    ]


# ---------------------------------------------------------------- title

def main_objects():
    """The cross-promotion popup, beside the title's own buttons, and what drives it."""
    popup = _obj("promo", "promotionObject", (5.3, 0.75), active=False, components=[
        _image(PROMOTED_PICTURES[0], (2.5, 2.5)),
    ], children=[
        _obj("promoTitle", "promoTitle", (0, 1.62), [
            {"type": "Text", "text": "Try our new game!", "fontSize": 0.34, "size": [3.6, 0.6],
             "color": [0.55, 0.25, 0.5, 1]}]),
        _obj("promoLink", "promoLinkBtn", (0, -1.68), [
            _image("common/btn_play", (0.9, 0.9)), _button("promoCtrl", "CrossPromotions", "clickOnLink")]),
        _obj("promoClose", "promoCloseBtn", (1.22, 1.22), [
            _image("common/btn_close", (0.7, 0.7)), _button("promoCtrl", "CrossPromotions", "CloseAds")]),
    ])
    return [
        _obj("promoCanvas", "PromoCanvas", (0, 0), [{"type": "Canvas", "order": 30}], children=[popup]),
        # The title has no event system of its own: the popup makes one from this when it starts.
        _obj("eventsTemplate", "EventSystemTemplate", (0, 0), [{"type": "EventSystem"}], active=False),
        _obj("promoCtrl", "CrossPromotions", (0, 0), [{
            "type": "CrossPromotions",
            "promotionObject": _ref("promo"),
            "dialogues": PROMOTED_PICTURES,
            "eventTemplate": _ref("eventsTemplate"),
            "PromoCanvas": _ref("promoCanvas", "Canvas"),
        }]),
    ]


# ---------------------------------------------------------------- decoration panels

# The decoration items that wait for a rewarded video (their object names are their store keys):
# three panel buttons, and the background button, pressed through its collider.
LOCKED_SPRITE_ITEM = "bgBtn"
LOCKED_PANEL_BUTTONS = ["animalBtn_6", "stickerBtn_6", "diamondBtn_6"]


def lock_panel_buttons(panels, units_per_world):
    """Locks LOCKED_PANEL_BUTTONS wherever they are among the panels' children."""
    for panel in panels:
        for child in panel.get("children", []):
            if child["id"] in LOCKED_PANEL_BUTTONS:
                lock_panel_button(child, round(0.42 * units_per_world, 4), round(0.34 * units_per_world, 4))


def lock_panel_button(button, icon_size, corner):
    """Turns a UI panel button (Image, Button) into a locked item with its icon.

    `icon_size` and `corner` are in the panel's own units (the button's parent scale)."""
    icon_id = button["name"] + "VideoIcon"
    for c in button["components"]:
        if c["type"] == "Button":
            c["interactable"] = False
    button["components"].append({"type": "Dravik_Canvas", "videoIcon": _ref(icon_id), "lockIcon": LOCK_ICON})
    button.setdefault("children", []).append(
        _obj(icon_id, icon_id, (corner, corner), [_image(VIDEO_ICON, (icon_size, icon_size), raycast=False)]))
    return button


def lock_sprite_item(item, badge_corner, badge_size, order, popup_id="rewardedPop"):
    """Turns a sprite item (sprite, collider, sprite button) into a locked item with a video
    badge at `badge_corner` (the item's own units), drawn at `order`."""
    for c in item["components"]:
        if c["type"] == "SpriteRenderer":
            c["color"] = LOCKED_TINT
        if c["type"] == "SpriteButton":
            c["enabled"] = False  # the unlock switches it on
    badge_id = item["name"] + "VideoBadge"
    item["components"].append({
        "type": "Dravik_Rewaded_vieo_pixo_final",
        "lockIcon": LOCK_ICON,
        "RewardedPopUp": _ref(popup_id),
        "videoIcon": _ref(badge_id),
    })
    item.setdefault("children", []).append(
        _obj(badge_id, badge_id, badge_corner, [
            {"type": "SpriteRenderer", "sprite": "selection/video_badge", "size": [badge_size, badge_size],
             "order": order}]))
    return item


def rewarded_popup(position, order, popup_id="rewardedPop"):
    """What a locked sprite item pressed while no video is ready springs up."""
    return _obj(popup_id, "RewardedPopUp", position, scale=0, components=[
        {"type": "SpriteRenderer", "sprite": "decoration/rewarded_pop", "size": [5.2, 3.8], "order": order},
        {"type": "Animator", "enabled": False, "states": _pop_states(), "initialState": "hidden"},
    ])
