/*
 * Runs the desktop program on GTK and WebKit. GtkApp holds the context, the services, one shared
 * web context with the asset scheme, the windows by label and the tray registry, and WebWindow
 * adapts each GTK window and its view to the window interface. build_gtk_application opens the
 * display and initializes the services in order. run_event_loop posts on_loop_ready, which creates
 * the configured windows and runs the setup hook from inside the loop. Once gtk_main returns, it
 * exits with the code that exit stored. Work from elsewhere reaches the loop through post.
 */
#include "desktop/gtk/gtk_app.hpp"

#include <cmath>
#include <utility>

#include "context/build_settings.hpp"
#include "desktop/fatal.hpp"
#include "desktop/gtk/asset_scheme.hpp"
#include "desktop/gtk/page_bridge.hpp"
#include "desktop/gtk/tray.hpp"
#include "desktop/gtk/x11_focus.hpp"
#include "os/paths.hpp"
#include "os/url_handler.hpp"

namespace vemra::desktop::gtk {
namespace {

gint scale_of(GtkWidget* widget) {
  // Kept at 1 or more, so the divisions in move never divide by zero.
  return std::max(1, gtk_widget_get_scale_factor(widget));
}

GdkPixbuf* pixbuf_from_icon(const context::Icon& icon) {
  // The RGBA data must be exactly width times height times 4 bytes: a 16x16 icon needs 1024, and
  // any other length gives no pixbuf.
  if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) return nullptr;
  // The pixbuf reads a heap copy that its destroy function deletes, so the icon's own vector need
  // not live on.
  auto* copy = new std::vector<std::uint8_t>(icon.rgba);
  return gdk_pixbuf_new_from_data(
      copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width) * 4,
      [](guchar*, gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, copy);
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::focus_changed, true});
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::focus_changed, false});
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::moved, false});
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::resized, false});
  return FALSE;
}

// A request to close the panel hides it: the program lives in the tray and
// never closes its one window.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::close_requested, false});
  gtk_widget_hide(widget);
  return TRUE;
}

}  // namespace

// ---- WebWindow ----

WebWindow::WebWindow(std::string label, GtkWidget* window, WebKitWebView* view)
    : label_(std::move(label)), window_(window), view_(view) {
  // This extra reference keeps the window alive until the destructor releases it.
  g_object_ref(window_);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
}

WebWindow::~WebWindow() {
  // Handlers are disconnected before the reference is released, so no later event reaches a freed
  // WebWindow.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_object_unref(window_);
}

Result<bool> WebWindow::is_visible() {
  return static_cast<bool>(gtk_widget_get_visible(window_));
}

Result<PhysicalSize> WebWindow::outer_size() {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  int width = 0, height = 0;
  if (gdk_window != nullptr) {
    GdkRectangle frame;
    // Frame extents include decorations once realized; after scaling, a 400x300 frame at scale 2
    // gives 800x600.
    gdk_window_get_frame_extents(gdk_window, &frame);
    width = frame.width;
    height = frame.height;
  } else {
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  }
  gint scale = scale_of(window_);
  return PhysicalSize{static_cast<std::uint32_t>(std::max(0, width) * scale),
                      static_cast<std::uint32_t>(std::max(0, height) * scale)};
}

Status WebWindow::show() {
  gtk_widget_show(window_);
  return {};
}

Status WebWindow::hide() {
  gtk_widget_hide(window_);
  return {};
}

Status WebWindow::focus() {
  gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
  if (gtk_widget_get_visible(window_)) focus_with_server_time(gtk_widget_get_window(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  return {};
}

Status WebWindow::move(PhysicalPosition position) {
  gint scale = scale_of(window_);
  // A position the program asked for, which the window manager keeps as given
  // instead of pulling the window back inside the screen.
  GdkGeometry geometry{};
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_USER_POS);
  // Logical coordinates come by integer division: 1001 at scale 2 becomes 500.
  gtk_window_move(GTK_WINDOW(window_), position.x / scale, position.y / scale);
  return {};
}

void WebWindow::watch_events(std::function<void(const WindowEvent&)> handler) {
  handlers_.push_back(std::move(handler));
}

void WebWindow::deliver(const WindowEvent& event) {
  // Delivery iterates a copy, so a handler that calls watch_events cannot invalidate the loop; a
  // handler added then first sees the next event.
  auto handlers = handlers_;
  for (const auto& handler : handlers) handler(event);
}

// ---- GtkApp ----

GtkApp::GtkApp(ApplicationBuilder builder, context::AppContext context)
    : context_(std::move(context)),
      services_(std::move(builder.services())),
      command_handler_(builder.command_handler()),
      setup_hook_(builder.setup_hook()),
      trays_(std::make_unique<TrayRegistry>()),
      bridge_(std::make_unique<PageBridge>(*this)) {
  web_context_ = webkit_web_context_new();
  register_asset_scheme(web_context_, &context_.assets);
}

GtkApp::~GtkApp() {
  if (web_context_ != nullptr) g_object_unref(web_context_);
}

Status GtkApp::emit_to_all(const std::string& event, const Json& payload) {
  // Dispatch is deferred to the main loop. The captured shared_ptr keeps the app alive until the
  // task runs, and the event and payload are captured by value.
  post([self = shared_from_this(), event, payload] { self->events_.dispatch(event, payload); });
  return {};
}

ListenerId GtkApp::listen(const std::string& event,
                          std::function<void(const Json& payload)> handler) {
  return events_.listen(event, std::move(handler));
}

void GtkApp::unlisten(ListenerId id) {
  events_.unlisten(id);
}

std::shared_ptr<Window> GtkApp::find_window(const std::string& label) {
  auto it = windows_.find(label);
  // An unknown label gives nullptr rather than an error.
  if (it == windows_.end()) return nullptr;
  return it->second;
}

Result<std::shared_ptr<MenuItem>> GtkApp::create_menu_item(const MenuItemSpec& spec) {
  return trays_->create_menu_item(spec);
}

Result<std::shared_ptr<Menu>> GtkApp::create_menu(
    const std::vector<std::shared_ptr<MenuItem>>& items) {
  return trays_->create_menu(items);
}

Result<std::shared_ptr<TrayIcon>> GtkApp::create_tray_icon(TrayIconSpec spec) {
  return trays_->create_tray_icon(*this, std::move(spec));
}

std::shared_ptr<TrayIcon> GtkApp::find_tray_icon(const std::string& id) {
  return trays_->find(id);
}

Result<std::filesystem::path> GtkApp::resolve_resource_path(const std::string& relative) {
  // The resource directory is found relative to the binary, and its error passes straight through.
  auto dir = os::resource_dir(context::build_settings::resource_dir_from_bin);
  if (!dir) return dir.error();
  return dir.value() / relative;
}

Result<Image> GtkApp::load_image_file(const std::filesystem::path& path) {
  GError* error = nullptr;
  GdkPixbuf* loaded = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (loaded == nullptr) {
    // Uses GLib's message when there is one, else a generic text naming the path.
    std::string text = error != nullptr ? error->message : "cannot load " + path.string();
    if (error != nullptr) g_error_free(error);
    return Error{text};
  }
  // An image without alpha gets an opaque fourth channel, so every row below has 4 bytes per
  // pixel.
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(loaded) ? g_object_ref(loaded)
                                                     : gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
  g_object_unref(loaded);
  Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  image.rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
  // Rows may be padded: a 3-pixel row holds 12 bytes of pixels but its stride can be larger, so
  // only width times 4 bytes are copied from each row.
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    image.rgba.insert(image.rgba.end(), row, row + image.width * 4);
  }
  g_object_unref(rgba);
  return image;
}

Status GtkApp::open_url(const std::string& url) {
  return os::open_with_default_handler(url);
}

void GtkApp::exit(int code) {
  // gtk_main_quit only ends the loop; run_event_loop reads exit_code_ afterward.
  exit_code_ = code;
  gtk_main_quit();
}

void GtkApp::post(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  // The task runs once at default priority. G_SOURCE_REMOVE removes the source, and the destroy
  // notify then deletes the boxed function.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

Status GtkApp::initialize_services() {
  AppHandle self = shared_from_this();
  // Services initialize in order, and the first failure stops the rest, its message prefixed with
  // the service's name.
  for (auto& service : services_) {
    Status status = service->initialize(self, context_);
    if (!status) return Error{service->name() + ": " + status.error().message};
  }
  return {};
}

Status GtkApp::create_window(const context::WindowConfig& config) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gw = GTK_WINDOW(window);
  gtk_window_set_title(gw, config.title.c_str());
  gtk_window_set_default_size(gw, static_cast<int>(config.width), static_cast<int>(config.height));
  // An unset bound becomes -1, which leaves that dimension unconstrained: setting only min_width
  // 200 requests 200 by -1.
  if (config.min_width || config.min_height) {
    gtk_widget_set_size_request(window, static_cast<int>(config.min_width.value_or(-1)),
                                static_cast<int>(config.min_height.value_or(-1)));
  }
  gtk_window_set_resizable(gw, config.resizable);
  gtk_window_set_decorated(gw, config.decorations);
  gtk_window_set_keep_above(gw, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(gw, config.skip_taskbar);
  // skip_taskbar also hides the window from the pager.
  gtk_window_set_skip_pager_hint(gw, config.skip_taskbar);
  gtk_window_set_accept_focus(gw, config.focusable);
  gtk_window_set_focus_on_map(gw, config.focus);
  // An explicit position needs both x and y, and it takes precedence over center.
  if (config.x && config.y) {
    gtk_window_move(gw, static_cast<int>(*config.x), static_cast<int>(*config.y));
  } else if (config.center) {
    gtk_window_set_position(gw, GTK_WIN_POS_CENTER);
  }
  if (config.transparent) {
    // Without an RGBA visual the window keeps its default visual, but it is still marked
    // app-paintable.
    GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
    if (visual != nullptr) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
  }
  if (GdkPixbuf* icon = pixbuf_from_icon(context_.default_window_icon)) {
    gtk_window_set_icon(gw, icon);
    // gtk_window_set_icon takes its own reference, so the local one is dropped.
    g_object_unref(icon);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Every view shares the one web context, so the asset scheme registered in the constructor
  // serves each window.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                            "user-content-manager", content, nullptr));
  // The view holds the content manager, so the local reference is dropped after creation.
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, config.javascript_enabled);
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
  if (config.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));

  auto web_window = std::make_shared<WebWindow>(config.label, window, view);
  // A second config with the same label replaces the earlier entry in the map.
  windows_[config.label] = web_window;
  // attach runs before load_uri, so whatever it installs on the content manager exists before the
  // first page load.
  bridge_->attach(*web_window, content);

  webkit_web_view_load_uri(view, asset_url(config.url).c_str());
  if (config.visible) {
    gtk_widget_show(window);
  } else {
    // A hidden window is still realized, so it has a GdkWindow and outer_size reads its frame
    // extents.
    gtk_widget_realize(window);
  }
  return {};
}

void GtkApp::on_loop_ready() {
  for (const auto& config : context_.windows) {
    // Configs with create unset are skipped, and any failure ends the program through fatal_error.
    if (!config.create) continue;
    Status status = create_window(config);
    if (!status) fatal_error("Failed to setup app: " + status.error().message);
  }
  if (setup_hook_) {
    // The setup hook runs only after every configured window exists.
    Status status = setup_hook_(shared_from_this());
    if (!status) {
      fatal_error("Failed to setup app: error encountered during setup hook: " +
                  status.error().message);
    }
  }
}

void GtkApp::run_event_loop() {
  // Posted so that window creation and the setup hook run inside the running loop; exit_process
  // follows whatever ends gtk_main.
  post([this] { on_loop_ready(); });
  gtk_main();
  exit_process(exit_code_);
}

// ---- building ----

namespace {

class GtkApplication final : public Application {
 public:
  explicit GtkApplication(std::shared_ptr<GtkApp> app) : app_(std::move(app)) {}
  // run never returns, because the event loop ends in exit_process.
  [[noreturn]] void run() override { app_->run_event_loop(); }

 private:
  std::shared_ptr<GtkApp> app_;
};

}  // namespace

Result<std::unique_ptr<Application>> build_gtk_application(ApplicationBuilder builder,
                                                           context::AppContext context) {
  GError* error = nullptr;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
    std::string text = error != nullptr ? error->message : "cannot open the display";
    if (error != nullptr) g_error_free(error);
    return Error{text};
  }
  auto app = std::make_shared<GtkApp>(std::move(builder), std::move(context));
  // Services are initialized before any window exists or the loop runs, and a failure returns no
  // application.
  Status status = app->initialize_services();
  if (!status) return status.error();
  return std::unique_ptr<Application>(std::make_unique<GtkApplication>(std::move(app)));
}

}  // namespace vemra::desktop::gtk

namespace vemra::desktop {

Result<std::unique_ptr<Application>> build_application(ApplicationBuilder builder,
                                                       context::AppContext context) {
  // The generic entry point builds the GTK application.
  return gtk::build_gtk_application(std::move(builder), std::move(context));
}

}  // namespace vemra::desktop
