# The game's icon, from its own art: the title's hand (340 x 500) on the game's pink, its
# height 88% of the square. The browser page and the desktop menu entry use it.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(SALON_ICON_ART "${CMAKE_SOURCE_DIR}/assets/sprites/title/hand.svg")

# A rule that makes OUTPUT, a SIZE x SIZE PNG of the icon.
function(salon_icon output size)
  math(EXPR h "${size} * 88 / 100")
  math(EXPR w "${h} * 340 / 500")
  math(EXPR left "(${size} - ${w}) / 2")
  math(EXPR top "(${size} - ${h}) / 2")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${RSVG_CONVERT} -w ${w} -h ${h} --page-width ${size} --page-height ${size} --left ${left} --top ${top}
            -b "#ffd9ec" -o "${output}" "${SALON_ICON_ART}"
    DEPENDS "${SALON_ICON_ART}" VERBATIM)
endfunction()
