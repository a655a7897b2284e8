/*
 * Implements the portable layer's backend hooks with GTK and WebKitGTK. The constructor creates
 * one web context that every window shares, serves the context's decoded assets through a custom
 * scheme, and attaches automation. Tasks reach the loop as GLib idle sources, and the loop is run
 * with gtk_main and stopped with gtk_main_quit. Each new window gets its own content manager,
 * which carries the page script and a script message handler; messages from that handler pass
 * through a PageChannel to page_message, tagged with the window label. Menus, tray icons and image
 * files are passed on to the gtk helpers.
 */
#include "desktop/gtk/gtk_desktop_app.hpp"

#include <utility>

#include "desktop/gtk/app_window.hpp"
#include "desktop/gtk/asset_scheme.hpp"
#include "desktop/gtk/image_file.hpp"
#include "desktop/gtk/navigation.hpp"
#include "desktop/gtk/pixbuf.hpp"
#include "desktop/gtk/tray.hpp"

namespace vemra::desktop::gtk {
namespace {

// The script message handler the pages post to.
constexpr const char* kMessageHandler = "tandem";

}  // namespace

// Where one window's script messages go.
struct GtkDesktopApp::PageChannel {
  // The channel is deleted by the destroy notify of its signal connection, so it only lives as
  // long as that connection.
  GtkDesktopApp* app;
  std::string label;

  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* channel = static_cast<PageChannel*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // Non-string values are dropped without any answer.
    if (!jsc_value_is_string(value)) return;
    g_autofree gchar* text = jsc_value_to_string(value);
    std::string message = text != nullptr ? text : "";
    channel->app->page_message(channel->label, message);
  }
};

// Members are built in declaration order: automation_, then assets_, then web_context_. The asset
// scheme is given &assets_. Because members are destroyed in reverse order, the web context goes
// before the assets it serves.
GtkDesktopApp::GtkDesktopApp(ApplicationBuilder builder, context::AppContext context)
    : DesktopApp(std::move(builder), std::move(context)),
      assets_(this->context().assets),
      web_context_(webkit_web_context_new()) {
  register_asset_scheme(web_context_.get(), &assets_);
  // The first callback returns the view of the first window listed in the context. It returns null
  // when that list is empty or that window has not been created yet. The second callback exits
  // with code 0.
  automation_.attach(web_context_.get(), this->context().package_info,
                     {[this] {
                        const auto& windows = this->context().windows;
                        return windows.empty() ? nullptr : web_view(windows.front().label);
                      },
                      [this] { exit(0); }});
}

GtkDesktopApp::~GtkDesktopApp() = default;

// Every window the portable layer keeps was made by create_window_impl.
GtkAppWindow* GtkDesktopApp::find_app_window(const std::string& label) const {
  return static_cast<GtkAppWindow*>(backend_window(label));
}

WebKitWebView* GtkDesktopApp::web_view(const std::string& label) const {
  GtkAppWindow* window = find_app_window(label);
  return window == nullptr ? nullptr : window->web_view();
}

GtkWindow* GtkDesktopApp::gtk_window(const std::string& label) const {
  GtkAppWindow* window = find_app_window(label);
  return window == nullptr ? nullptr : GTK_WINDOW(window->gtk_window());
}

void GtkDesktopApp::post_impl(std::function<void()> task) {
  // GLib takes only a gpointer, so the task is moved to the heap. The destroy notify deletes it
  // once the source is removed, and returning G_SOURCE_REMOVE makes each task run exactly once.
  auto* boxed = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkDesktopApp::run_loop_impl() {
  gtk_main();
}

void GtkDesktopApp::quit_loop_impl() {
  gtk_main_quit();
}

std::string GtkDesktopApp::message_channel_impl() const {
  // With kMessageHandler this is window.webkit.messageHandlers["tandem"], guarded at each step. It
  // yields a falsy value in a page where WebKit's message handlers are missing.
  return std::string(
             "window.webkit && window.webkit.messageHandlers && "
             "window.webkit.messageHandlers[\"") +
         kMessageHandler + "\"]";
}

Result<std::shared_ptr<BackendWindow>> GtkDesktopApp::create_window_impl(
    const context::WindowConfig& config, const std::string& page_script, const std::string& url) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gw = GTK_WINDOW(window);
  gtk_window_set_title(gw, config.title.c_str());
  gtk_window_set_default_size(gw, static_cast<int>(config.width), static_cast<int>(config.height));
  // In a size request, -1 leaves that axis unconstrained. With only min_width = 400, the request
  // is 400 × -1.
  if (config.min_width || config.min_height) {
    gtk_widget_set_size_request(window, static_cast<int>(config.min_width.value_or(-1)),
                                static_cast<int>(config.min_height.value_or(-1)));
  }
  gtk_window_set_resizable(gw, config.resizable);
  gtk_window_set_decorated(gw, config.decorations);
  gtk_window_set_keep_above(gw, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(gw, config.skip_taskbar);
  // skip_taskbar also drives the pager hint.
  gtk_window_set_skip_pager_hint(gw, config.skip_taskbar);
  gtk_window_set_accept_focus(gw, config.focusable);
  gtk_window_set_focus_on_map(gw, config.focus);
  // An explicit position needs both x and y; with only one of them set, it is ignored and center
  // applies if asked.
  if (config.x && config.y) {
    gtk_window_move(gw, static_cast<int>(*config.x), static_cast<int>(*config.y));
  } else if (config.center) {
    gtk_window_set_position(gw, GTK_WIN_POS_CENTER);
  }
  if (config.transparent) {
    // The RGBA visual is used only when the screen offers one; app_paintable keeps GTK from
    // painting an opaque background over it.
    GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
    if (visual != nullptr) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
  }
  const context::Icon& icon = context().default_window_icon;
  // pixbuf_from_rgba returns null when the icon's size and pixels disagree, and the window is then
  // left without an icon.
  if (g_autoptr(GdkPixbuf) pixbuf = pixbuf_from_rgba(icon.width, icon.height, icon.rgba)) {
    gtk_window_set_icon(gw, pixbuf);
  }

  // The autoptr drops this function's reference at the end of scope, after the view has been
  // constructed with the manager.
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "user-content-manager",
                   content, "is-controlled-by-automation", automation_.active(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, config.javascript_enabled);
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
  if (config.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  gtk_widget_show(GTK_WIDGET(view));

  // The channel lives as long as the window's content manager.
  const std::string signal = std::string("script-message-received::") + kMessageHandler;
  // The handler is connected to the detailed signal before registration. The heap channel gets the
  // window label, and its destroy notify deletes it when the connection goes away.
  g_signal_connect_data(
      content, signal.c_str(), G_CALLBACK(PageChannel::on_message),
      new PageChannel{this, config.label},
      [](gpointer data, GClosure*) { delete static_cast<PageChannel*>(data); }, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);
  // Runs at document start in the top frame only. Each new main-frame page has it before any of
  // its own scripts, while iframes never see it.
  g_autoptr(WebKitUserScript) user_script =
      webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);

  install_navigation_policy(view, context().capabilities,
                            [this](const std::string& link) { open_in_browser(link); });
  auto app_window = std::make_shared<GtkAppWindow>(config, window, view);
  // A hidden window does not get the view as its child here; it hands GtkAppWindow its configured
  // size instead. A visible window holds the view directly.
  if (!config.visible) {
    app_window->paint_first_while_hidden(static_cast<int>(config.width),
                                         static_cast<int>(config.height));
  } else {
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  }

  webkit_web_view_load_uri(view, url.c_str());
  // Hidden windows are realized but not shown, so their native resources exist without being
  // mapped.
  if (config.visible) {
    gtk_widget_show(window);
  } else {
    gtk_widget_realize(window);
  }
  return std::shared_ptr<BackendWindow>(app_window);
}

Result<std::shared_ptr<BackendMenuItem>> GtkDesktopApp::create_menu_item_impl(
    const MenuItemSpec& spec) {
  return gtk::create_menu_item(spec);
}

Result<std::shared_ptr<BackendMenu>> GtkDesktopApp::create_menu_impl(
    const std::vector<std::shared_ptr<BackendMenuItem>>& items) {
  return gtk::create_menu(items);
}

Result<std::shared_ptr<BackendTrayIcon>> GtkDesktopApp::create_tray_icon_impl(TrayIconSpec spec) {
  return gtk::create_tray_icon(*this, std::move(spec));
}

Result<Image> GtkDesktopApp::load_image_file_impl(const std::filesystem::path& path) {
  return read_image_file(path);
}

}  // namespace vemra::desktop::gtk
