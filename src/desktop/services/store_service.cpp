#include <map>
#include <memory>
#include <utility>

#include "desktop/call_args.hpp"
#include "desktop/page_observer.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/store_file.hpp"
#include "desktop/services/unsupported.hpp"
#include "os/atomic_file.hpp"
#include "os/paths.hpp"

namespace vemra::desktop::services {
namespace {

namespace fs = std::filesystem;

struct OpenStore {
  std::string name;
  fs::path path;
  Json data = Json::object();
};

// Key-value store files: JSON documents in the application's per-user data
// folder. Each name is opened once and shared by every caller; saves run on
// one worker thread, in order, each one atomic.
class StoreService final : public Service, public ResourceOwner {
 public:
  std::string name() const override { return "store"; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    identifier_ = context.identifier;
    return {};
  }

  bool close_resource(std::uint64_t rid) override { return stores_.erase(rid) > 0; }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command == "load") {
      load(call);
    } else if (command == "get_store") {
      auto name = call.required_string("path");
      if (!name) return true;
      auto rid = find_by_name(*name);
      call.resolve(rid ? Json(*rid) : Json(nullptr));
    } else if (command == "save") {
      save(call);
    } else {
      return with_store(command, call);
    }
    return true;
  }

 private:
  std::optional<std::uint64_t> find_by_name(const std::string& name) const {
    for (const auto& [rid, store] : stores_) {
      if (store->name == name) return rid;
    }
    return std::nullopt;
  }

  Result<fs::path> path_of(const std::string& name) const {
    auto dir = os::user_data_dir(identifier_);
    if (!dir) return dir.error();
    return store_file_path(dir.value(), name);
  }

  void load(CommandCall& call) {
    auto name = call.required_string("path");
    if (!name) return;
    if (auto rid = find_by_name(*name)) {
      call.resolve(*rid);
      return;
    }
    auto path = path_of(*name);
    if (!path) {
      call.reject(path.error().message);
      return;
    }
    auto read = read_store_file(path.value());
    if (!read) {
      call.reject(read.error().message);
      return;
    }
    auto store = std::make_shared<OpenStore>(OpenStore{*name, path.value(), read.value().document});
    std::uint64_t rid = allocate_resource_id();
    stores_.emplace(rid, std::move(store));
    call.resolve(rid);
  }

  std::shared_ptr<OpenStore> store_of(CommandCall& call) {
    auto rid = required_unsigned(call, "rid");
    if (!rid) return nullptr;
    auto it = stores_.find(*rid);
    if (it == stores_.end()) {
      call.reject("store resource id " + std::to_string(*rid) + " not found");
      return nullptr;
    }
    return it->second;
  }

  void save(CommandCall& call) {
    auto store = store_of(call);
    if (!store) return;
    fs::path path = store->path;
    std::string text = store_file_text(store->data);
    auto pending = call.detach();
    writer_.post([pending, path, text = std::move(text)] {
      std::error_code ec;
      fs::create_directories(path.parent_path(), ec);
      pending->answer_status(os::replace_file_atomically(path, text));
    });
  }

  bool with_store(const std::string& command, CommandCall& call) {
    static const char* kCommands[] = {"set",  "get",    "has",     "delete", "clear", "reset",
                                      "keys", "values", "entries", "length", "reload"};
    bool known = false;
    for (const char* name : kCommands) known = known || command == name;
    if (!known) return false;
    auto store = store_of(call);
    if (!store) return true;
    Json& data = store->data;
    if (command == "set") {
      auto key = call.required_string("key");
      if (!key) return true;
      auto value = required_value(call, "value");
      if (!value) return true;
      data[*key] = std::move(*value);
      call.resolve(nullptr);
    } else if (command == "get") {
      auto key = call.required_string("key");
      if (!key) return true;
      auto it = data.find(*key);
      call.resolve(it == data.end() ? Json::array({nullptr, false}) : Json::array({*it, true}));
    } else if (command == "has") {
      auto key = call.required_string("key");
      if (!key) return true;
      call.resolve(data.contains(*key));
    } else if (command == "delete") {
      auto key = call.required_string("key");
      if (!key) return true;
      call.resolve(data.erase(*key) > 0);
    } else if (command == "clear" || command == "reset") {
      data = Json::object();
      call.resolve(nullptr);
    } else if (command == "keys" || command == "values" || command == "entries") {
      Json list = Json::array();
      for (const auto& [key, value] : data.items()) {
        if (command == "keys")
          list.push_back(key);
        else if (command == "values")
          list.push_back(value);
        else
          list.push_back(Json::array({key, value}));
      }
      call.resolve(list);
    } else if (command == "length") {
      call.resolve(data.size());
    } else if (command == "reload") {
      auto read = read_store_file(store->path);
      if (!read) {
        call.reject(read.error().message);
        return true;
      }
      data = std::move(read.value().document);
      call.resolve(nullptr);
    }
    return true;
  }

  std::string identifier_;
  std::map<std::uint64_t, std::shared_ptr<OpenStore>> stores_;
  SerialWorker writer_;
};

}  // namespace

std::unique_ptr<Service> make_store_service() {
  return std::make_unique<StoreService>();
}

}  // namespace vemra::desktop::services
