/*
 * Pairs each of the eight banner positions, 0 to 7, with a text equal to its enumerator's
 * spelling; a number outside that range has no entry in the table.
 */
#include "ads/BannerPosition.h"

const std::vector<std::pair<salon::BannerPosition, const char*>> engine::EnumNames<salon::BannerPosition>::names{
    {salon::BannerPosition::TopSmart, "TopSmart"},         {salon::BannerPosition::BottomSmart, "BottomSmart"},
    {salon::BannerPosition::TopLeft, "TopLeft"},           {salon::BannerPosition::TopCcenter, "TopCcenter"},
    {salon::BannerPosition::TopRight, "TopRight"},         {salon::BannerPosition::BottomLeft, "BottomLeft"},
    {salon::BannerPosition::BottomRight, "BottomRight"},   {salon::BannerPosition::BottomCenter, "BottomCenter"},
};
