// A Vulkan loader without drivers that offers the two Wayland surface extensions and nothing else:
// what SDL 2.26 asks of a loader before it makes a Vulkan window, which it leaves without EGL.
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Vulkan's own values (vulkan_core.h), which this library does not include.
using Result = std::int32_t;
constexpr Result Success = 0;
constexpr Result Incomplete = 5;
constexpr Result LayerNotPresent = -6;
constexpr Result IncompatibleDriver = -9;

struct ExtensionProperties {
  std::array<char, 256> name;
  std::uint32_t spec_version;
};

constexpr std::array<ExtensionProperties, 2> Offered{
    {{{"VK_KHR_surface"}, 25}, {{"VK_KHR_wayland_surface"}, 6}}};

Result EnumerateInstanceExtensionProperties(const char* layer, std::uint32_t* count,
                                            ExtensionProperties* properties) {
  if (layer != nullptr) {
    return LayerNotPresent;
  }
  if (properties == nullptr) {
    *count = Offered.size();
    return Success;
  }
  const std::uint32_t written = *count < Offered.size() ? *count : Offered.size();
  std::memcpy(properties, Offered.data(), written * sizeof(ExtensionProperties));
  *count = written;
  return written < Offered.size() ? Incomplete : Success;
}

// No instance can be made: there is no driver behind the extensions.
Result CreateInstance(const void* /*info*/, const void* /*allocator*/, void* /*instance*/) {
  return IncompatibleDriver;
}

using Function = void (*)();

}  // namespace

extern "C" __attribute__((visibility("default"))) Function vkGetInstanceProcAddr(void* instance,
                                                                                 const char* name) {
  if (instance != nullptr || name == nullptr) {
    return nullptr;
  }
  if (std::strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0) {
    return reinterpret_cast<Function>(&EnumerateInstanceExtensionProperties);
  }
  if (std::strcmp(name, "vkCreateInstance") == 0) {
    return reinterpret_cast<Function>(&CreateInstance);
  }
  return nullptr;
}
