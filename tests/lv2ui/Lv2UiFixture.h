// The fixture of the LV2 editor tests: a host made of lilv (the bundle, its
// plug-ins, their UIs and binaries, a running instance) and of the few host
// functions an LV2 UI calls (write_function, ui:touch, ui:resize, idle), with
// a parent window of its own on a real X server, XTest pointer input and
// screenshots of the editor's window.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Xlib last: its macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace lv2uitest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const char* const kStereoUri = "https://quillmere.audio/plugins/vantor";
inline const char* const kMonoUri = "https://quillmere.audio/plugins/vantor-mono";

// Maps URIs to small integers, as any host does.
class UridMap {
 public:
  UridMap() {
    mFeatureData.handle = this;
    mFeatureData.map = [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
      auto& uris = static_cast<UridMap*>(h)->mUris;
      for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
      uris.emplace_back(uri);
      return static_cast<LV2_URID>(uris.size());
    };
    mFeature = {LV2_URID__map, &mFeatureData};
  }
  const LV2_Feature* feature() const { return &mFeature; }
  LV2_URID map(const char* uri) { return mFeatureData.map(this, uri); }

 private:
  std::vector<std::string> mUris;
  LV2_URID_Map mFeatureData{};
  LV2_Feature mFeature{};
};

// One running instance of an edition, its ports connected to buffers here.
struct LilvPluginRun {
  LilvInstance* instance = nullptr;
  std::vector<float> controls;  // one value per port; audio ports unused
  std::vector<std::vector<float>> audio;
  uint32_t nPorts = 0;
  static constexpr uint32_t kBlock = 256;

  ~LilvPluginRun() {
    if (instance) {
      lilv_instance_deactivate(instance);
      lilv_instance_free(instance);
    }
  }
  void run() { lilv_instance_run(instance, kBlock); }
};

class Lv2UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string tag = std::to_string(::getpid());
    configDir = fs::temp_directory_path() / ("vantor-lv2ui-config-" + tag);
    dataDir = fs::temp_directory_path() / ("vantor-lv2ui-data-" + tag);
    fs::remove_all(configDir);
    fs::remove_all(dataDir);
    setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
    setenv("XDG_DATA_HOME", dataDir.c_str(), 1);

    world = lilv_world_new();

    resizeFeatureData = {this, [](LV2UI_Feature_Handle h, int w, int hh) {
                           static_cast<Lv2UiTest*>(h)->hostResizes.emplace_back(w, hh);
                           return 0;
                         }};
    touchFeatureData = {this, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                          static_cast<Lv2UiTest*>(h)->log.push_back((grabbed ? "grab " : "release ") +
                                                                    std::to_string(port));
                        }};
  }

  void TearDown() override {
    CloseUi();
    run.reset();
    if (uiLibrary) dlclose(uiLibrary);
    if (world) lilv_world_free(world);
    if (display) {
      if (parent) XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
    fs::remove_all(configDir);
    fs::remove_all(dataDir);
  }

  // The bundle the tests use, loaded at the first look-up (the built one
  // unless a test set another).
  const LilvPlugin* Plugin(const char* uri) {
    if (!bundleLoaded) {
      LilvNode* bundle = lilv_new_file_uri(world, nullptr, (bundleDir.string() + "/").c_str());
      lilv_world_load_bundle(world, bundle);
      lilv_node_free(bundle);
      bundleLoaded = true;
    }
    LilvNode* node = lilv_new_uri(world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    return plugin;
  }

  // The plug-in's X11 UI as the Turtle describes it: its descriptor from the
  // binary the Turtle names, and the bundle path a host passes.
  const LV2UI_Descriptor* FindUi(const char* pluginUri) {
    const LilvPlugin* plugin = Plugin(pluginUri);
    if (!plugin) return nullptr;
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    const std::string uiUri = std::string(pluginUri) + "#ui";
    LilvNode* uiNode = lilv_new_uri(world, uiUri.c_str());
    LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
    const LilvUI* ui = lilv_uis_get_by_uri(uis, uiNode);
    const LV2UI_Descriptor* found = nullptr;
    if (ui && lilv_ui_is_a(ui, x11)) {
      char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
      char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
      bundlePath = bundle ? bundle : "";
      // Kept loaded for good, so a leak report can still name the module.
      if (binary && !uiLibrary) uiLibrary = dlopen(binary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
      lilv_free(binary);
      lilv_free(bundle);
      const auto entry =
          uiLibrary ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(uiLibrary, "lv2ui_descriptor")) : nullptr;
      for (uint32_t i = 0; entry && entry(i); ++i)
        if (uiUri == entry(i)->URI) found = entry(i);
    }
    lilv_node_free(x11);
    lilv_node_free(uiNode);
    lilv_uis_free(uis);
    return found;
  }

  // An activated instance with every control at its default, audio silent,
  // sidechain left unconnected.
  void StartPlugin(const char* uri) {
    const LilvPlugin* plugin = Plugin(uri);
    ASSERT_NE(plugin, nullptr) << uri;
    const LV2_Feature* features[] = {urid.feature(), nullptr};
    run = std::make_unique<LilvPluginRun>();
    run->instance = lilv_plugin_instantiate(plugin, 48000.0, features);
    ASSERT_NE(run->instance, nullptr);
    run->nPorts = lilv_plugin_get_num_ports(plugin);
    run->controls.assign(run->nPorts, 0.f);
    run->audio.assign(run->nPorts, std::vector<float>(LilvPluginRun::kBlock, 0.f));
    std::vector<float> defaults(run->nPorts, 0.f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* sidechain = lilv_new_uri(world, LV2_CORE_PREFIX "isSideChain");
    for (uint32_t p = 0; p < run->nPorts; ++p) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
      if (lilv_port_is_a(plugin, port, audioClass)) {
        const bool isSidechain = lilv_port_has_property(plugin, port, sidechain);
        lilv_instance_connect_port(run->instance, p, isSidechain ? nullptr : run->audio[p].data());
      } else {
        run->controls[p] = std::isnan(defaults[p]) ? 0.f : defaults[p];
        lilv_instance_connect_port(run->instance, p, &run->controls[p]);
      }
    }
    lilv_node_free(sidechain);
    lilv_node_free(audioClass);
    lilv_instance_activate(run->instance);
    run->run();
  }

  bool OpenParent() {
    if (!display) display = XOpenDisplay(nullptr);
    if (!display) return false;
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1600, 600, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    return true;
  }

  // The host's instantiate with the usual features; `withInstance` adds
  // instance access to the running plug-in, `withParent` the parent window.
  LV2UI_Handle Instantiate(const LV2UI_Descriptor* desc, const char* pluginUri, bool withInstance,
                           bool withParent = true, bool withWrite = true) {
    std::vector<LV2_Feature> owned;
    owned.reserve(8);
    if (!options.empty()) owned.push_back({LV2_OPTIONS__options, options.data()});
    if (withParent) owned.push_back({LV2_UI__parent, reinterpret_cast<void*>(parent)});
    owned.push_back({LV2_UI__resize, &resizeFeatureData});
    owned.push_back({LV2_UI__touch, &touchFeatureData});
    owned.push_back({LV2_UI__idleInterface, nullptr});
    owned.push_back({"http://example.org/an-unknown-feature", nullptr});
    if (withInstance && run) owned.push_back({LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(run->instance)});
    std::vector<const LV2_Feature*> features;
    for (const LV2_Feature& f : owned) features.push_back(&f);
    features.push_back(urid.feature());
    features.push_back(nullptr);
    widget = nullptr;
    const LV2UI_Write_Function write = [](LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol,
                                          const void* buffer) {
      auto* self = static_cast<Lv2UiTest*>(c);
      float value = 0.f;
      if (size == sizeof(float) && protocol == 0) std::memcpy(&value, buffer, sizeof value);
      self->log.push_back("write " + std::to_string(port));
      self->writes.emplace_back(port, value);
      // The host's own port: what the plug-in reads at its next run.
      if (self->run && port < self->run->nPorts) self->run->controls[port] = value;
    };
    return desc->instantiate(desc, pluginUri, bundlePath.c_str(), withWrite ? write : nullptr, this, &widget,
                             features.data());
  }

  bool OpenUi(const char* pluginUri, bool withInstance) {
    uiDesc = FindUi(pluginUri);
    if (!uiDesc) return false;
    ui = Instantiate(uiDesc, pluginUri, withInstance);
    if (!ui) return false;
    idle = static_cast<const LV2UI_Idle_Interface*>(uiDesc->extension_data(LV2_UI__idleInterface));
    return idle != nullptr;
  }

  void CloseUi() {
    if (ui && uiDesc) uiDesc->cleanup(ui);
    ui = nullptr;
  }

  // The host's UI loop: idle calls while waiting for `condition`.
  bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      Pump();
      if (condition()) return true;
      std::this_thread::sleep_for(10ms);
    }
    Pump();
    return condition();
  }
  void Pump() {
    if (ui && idle) idle->idle(ui);
  }
  // `Eventually` for `steps` idle calls with no condition.
  void PumpFor(std::chrono::milliseconds time) {
    Eventually([] { return false; }, time);
  }

  // The editor's window: the widget the UI gave, a child of the parent.
  Window Child() {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window child = 0;
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == reinterpret_cast<Window>(widget)) child = children[i];
    if (children) XFree(children);
    return child;
  }
  std::pair<int, int> ChildSize() {
    XWindowAttributes a{};
    const Window child = Child();
    if (!child || !XGetWindowAttributes(display, child, &a)) return {0, 0};
    return {a.width, a.height};
  }
  std::vector<unsigned long> Pixels(int x, int y, int w, int h) {
    const Window child = Child();
    if (!child) return {};
    XImage* image = XGetImage(display, child, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned long> pixels;
    for (int row = 0; row < h; ++row)
      for (int column = 0; column < w; ++column) pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }
  bool BackgroundShown() {
    const auto p = Pixels(2, 2, 1, 1);
    return !p.empty() && p[0] != 0;
  }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    PumpFor(40ms);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
    XSync(display, False);
    PumpFor(40ms);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    Button(true);
    Button(false);
  }
  void DoubleClick(int x, int y) {
    MoveTo(x, y);
    // One flush for all four: the server stamps them back to back, so they
    // stay a double-click however long a round trip takes on a loaded machine.
    for (int i = 0; i < 4; ++i) XTestFakeButtonEvent(display, 1, i % 2 == 0 ? True : False, CurrentTime);
    XSync(display, False);
    PumpFor(40ms);
  }
  // Where the X server has the pointer and what it holds: which window a
  // click would reach (the editor, the parent, or another client's), and any
  // button or modifier still down. For the messages of input that went astray.
  std::string PointerState() {
    Window root = 0, top = 0, inParent = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &top, &rootX, &rootY, &x, &y, &mask);
    Window parentRoot = 0;
    int px = 0, py = 0, cx = 0, cy = 0;
    unsigned parentMask = 0;
    XQueryPointer(display, parent, &parentRoot, &inParent, &px, &py, &cx, &cy, &parentMask);
    const Window editor = Child();
    const char* under = top != parent ? "another top-level window"
                        : inParent == editor && editor ? "the editor"
                                                       : "the parent, outside the editor";
    char text[200];
    std::snprintf(text, sizeof text, "pointer at %d,%d over %s, buttons and modifiers down 0x%x", rootX, rootY,
                  under, mask);
    return text;
  }
  // The host telling the UI a port's value, as after a change of its own.
  void PortEvent(uint32_t port, float value) { uiDesc->port_event(ui, port, sizeof value, 0, &value); }

  UridMap urid;
  fs::path bundleDir = VANTOR_LV2_BUNDLE_DIR;
  bool bundleLoaded = false;
  LilvWorld* world = nullptr;
  std::unique_ptr<LilvPluginRun> run;
  void* uiLibrary = nullptr;
  std::string bundlePath;
  const LV2UI_Descriptor* uiDesc = nullptr;
  LV2UI_Handle ui = nullptr;
  LV2UI_Widget widget = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  LV2UI_Resize resizeFeatureData{};
  LV2UI_Touch touchFeatureData{};
  // Options passed at instantiation (ui:scaleFactor), terminated by a zero key.
  std::vector<LV2_Options_Option> options;
  // What reached the host, in order: "grab N", "write N", "release N".
  std::vector<std::string> log;
  std::vector<std::pair<uint32_t, float>> writes;
  std::vector<std::pair<int, int>> hostResizes;
  Display* display = nullptr;
  Window parent = 0;
  fs::path configDir, dataDir;
};

}  // namespace lv2uitest
