#pragma once

namespace vintrel {

// The two colour schemes the design values are given for. Every value that depends on the
// scheme takes its dark value for `dark` and its light value otherwise.
enum class ColorScheme { light, dark };

} // namespace vintrel
