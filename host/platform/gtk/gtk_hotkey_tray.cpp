// The global hot key through keybinder (X11) and the tray icon through libayatana-appindicator3.
#include <keybinder.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/gtk/gtk_platform.h"

namespace tivra::host {

namespace {

// Binds key combinations through keybinder and builds tray icons with their menus, passing key
// presses and menu clicks to the caller's callbacks. init_hotkeys has to run before a combination
// can be registered; each bound one keeps a record in bound_keys_ that on_key gets back as its
// data. tray_build turns the plain menu records into GTK widgets and keeps the menus, so that
// activate_tray_item can later find an item by its id.
std::string keystring(const Shortcut& s) {
  std::string k;
  if (s.mods & kControl) k += "<Ctrl>";
  if (s.mods & kShift) k += "<Shift>";
  if (s.mods & kAlt) k += "<Alt>";
  // X key names are case-sensitive and the space bar's is lower case, so Ctrl+Shift with "Space"
  // gives "<Ctrl><Shift>space"; other keys pass unchanged.
  return k + (s.key == "Space" ? "space" : s.key);
}

}  // namespace

void GtkPlatform::init_hotkeys() {
  keybinder_init();
  hotkeys_ready_ = true;
}

void GtkPlatform::on_key(const char*, void* data) {
  auto* b = static_cast<BoundKey*>(data);
  // The handler is looked up at each press, so it may be set or replaced after keys are bound;
  // releases are not reported.
  if (b->platform->hotkey_handler_) b->platform->hotkey_handler_(b->shortcut, KeyState::Pressed);
}

void GtkPlatform::hotkey_on_event(std::function<void(const Shortcut&, KeyState)> handler) {
  hotkey_handler_ = std::move(handler);
}

Status GtkPlatform::hotkey_register(const Shortcut& shortcut) {
  if (!hotkeys_ready_) return Err{"no display for global shortcuts"};
  return on_loop<Status>([this, shortcut]() -> Status {
    for (const auto& b : bound_keys_)
      if (b->shortcut == shortcut) return Err{"HotKey already registered"};
    // On the heap, because keybinder keeps this address as callback data and it must not move when
    // bound_keys_ grows. If the bind fails, the record is freed here and nothing is stored.
    auto bound = std::make_unique<BoundKey>(BoundKey{this, keystring(shortcut), shortcut});
    if (!keybinder_bind(bound->keystring.c_str(), &GtkPlatform::on_key, bound.get()))
      return Err{"the key combination " + bound->keystring + " is held by another program"};
    bound_keys_.push_back(std::move(bound));
    return Ok();
  });
}

Status GtkPlatform::hotkey_unregister_all() {
  if (!hotkeys_ready_) return Ok();
  return on_loop<Status>([this] {
    // Unbind before the records are cleared, or a key press could reach on_key with a freed
    // BoundKey. The same text and handler as in the bind identify the binding.
    for (const auto& b : bound_keys_) keybinder_unbind(b->keystring.c_str(), &GtkPlatform::on_key);
    bound_keys_.clear();
    return Ok();
  });
}

Result<MenuEntry> GtkPlatform::menu_item_new(const std::string& id, const std::string& label, bool enabled,
                                             std::optional<std::string> accelerator) {
  return MenuEntry{false, id, label, enabled, std::move(accelerator)};
}

Result<MenuEntry> GtkPlatform::menu_separator() {
  MenuEntry e;
  e.separator = true;
  return e;
}

Result<Menu> GtkPlatform::menu_new_with_items(std::vector<MenuEntry> items) { return Menu{std::move(items)}; }

Status GtkPlatform::tray_build(TrayConfig cfg) {
  if (!gui_ready_) return Err{"no display for the tray icon"};
  return on_loop<Status>([this, cfg]() -> Status {
    trays_.push_back(cfg);
    // The menu callbacks outlive this call, so they point to the stored copy and not to cfg; its
    // address must stay valid as long as the menu does.
    TrayConfig* kept = &trays_.back();
    // the picture goes to a private file that the indicator service reads
    std::string dir = SingleInstance::default_folder(identifier_);
    g_mkdir_with_parents(dir.c_str(), 0700);
    std::string name = "tray-" + cfg.id;
    std::string path = dir + "/" + name + ".png";
    bool have_icon = false;
    // Four bytes a pixel: a 32 x 32 icon needs exactly 4096. The pixbuf borrows these bytes
    // without copying, so a shorter buffer would be read past its end. The cast makes the product
    // 64-bit on 64-bit systems.
    if (cfg.icon.width > 0 && cfg.icon.rgba.size() == size_t(cfg.icon.width) * cfg.icon.height * 4) {
      GdkPixbuf* pb = gdk_pixbuf_new_from_data(cfg.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(cfg.icon.width),
                                               int(cfg.icon.height), int(cfg.icon.width * 4), nullptr, nullptr);
      have_icon = pb && gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
      if (pb) g_object_unref(pb);
    }
    // GTK aborts the process when neither the picture nor its own fallback image can be read
    // (a system without the MIME database reads no PNG at all): refuse the icon instead
    if (have_icon) {
      GdkPixbuf* back = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
      if (!back) return Err{"the tray icon could not be made: the system reads no PNG picture"};
      g_object_unref(back);
    }
    AppIndicator* ind = app_indicator_new(cfg.id.c_str(), have_icon ? name.c_str() : "",
                                          APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!ind) return Err{"the tray icon could not be made"};
    // The indicator was given a bare name, and this is the folder it is looked up in: id "main"
    // gives "tray-main", stored as "tray-main.png".
    if (have_icon) app_indicator_set_icon_theme_path(ind, dir.c_str());
    app_indicator_set_title(ind, cfg.tooltip.c_str());
    GtkWidget* menu = gtk_menu_new();
    for (const MenuEntry& e : cfg.menu.items) {
      GtkWidget* item = e.separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(e.label.c_str());
      gtk_widget_set_sensitive(item, e.enabled);
      if (!e.separator) {
        // The item owns this copy of the id. Separators get none, which is how activate_tray_item
        // passes over them.
        g_object_set_data_full(G_OBJECT(item), "tivra-id", g_strdup(e.id.c_str()), g_free);
        g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* it, gpointer data) {
                           auto* t = static_cast<TrayConfig*>(data);
                           const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(it), "tivra-id"));
                           if (t->on_menu && id) t->on_menu(id);
                         }),
                         kept);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    app_indicator_set_menu(ind, GTK_MENU(menu));
    tray_menus_.push_back(menu);
    app_indicator_set_status(ind, APP_INDICATOR_STATUS_ACTIVE);
    return Ok();
  });
}

bool GtkPlatform::activate_tray_item(const std::string& id) {
  for (GtkWidget* menu : tray_menus_) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkWidget* found = nullptr;
    for (GList* it = items; it && !found; it = it->next) {
      const char* item_id = static_cast<const char*>(g_object_get_data(G_OBJECT(it->data), "tivra-id"));
      // A disabled item counts as not found, since a click could not activate it either.
      if (item_id && id == item_id && gtk_widget_is_sensitive(GTK_WIDGET(it->data))) found = GTK_WIDGET(it->data);
    }
    g_list_free(items);
    if (found) {
      // Emits the same "activate" signal as a click, so on_menu runs before this returns.
      gtk_menu_item_activate(GTK_MENU_ITEM(found));
      return true;
    }
  }
  return false;
}

}  // namespace tivra::host
