// Generic credentials kept by the Secret Service (gnome-keyring, KWallet...).
// Each credential is one item labelled with its target name; the secret is the
// same UTF-16LE blob the Windows store keeps, so both read alike.
#include "os/credential_store.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace vemra::os {
namespace {

constexpr const char* kSchemaName = "com.vemra.tandem.GenericCredential";

SecretSchema make_schema(SecretSchemaFlags flags) {
  SecretSchema schema{};
  schema.name = kSchemaName;
  schema.flags = flags;
  schema.attributes[0] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[2] = {"comment", SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

// Items of our own kind, written by this program.
const SecretSchema* own_schema() {
  static const SecretSchema schema = make_schema(SECRET_SCHEMA_NONE);
  return &schema;
}

// Any item with the target attribute, whoever wrote it: the target name alone
// identifies a credential.
const SecretSchema* any_schema() {
  static const SecretSchema schema = make_schema(SECRET_SCHEMA_DONT_MATCH_NAME);
  return &schema;
}

CredentialError error_from(const GError* error, const std::string& doing) {
  CredentialError result;
  const bool unreachable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                           (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED);
  result.kind =
      unreachable ? CredentialErrorKind::no_access : CredentialErrorKind::platform_failure;
  result.message =
      unreachable ? "The Secret Service cannot be reached while " + doing + ": " + error->message
                  : "Secret Service failure while " + doing + " (code " +
                        std::to_string(error->code) + "): " + error->message;
  return result;
}

class Hash {
 public:
  void set(const char* key, const std::string& value) {
    g_hash_table_replace(table_.get(), g_strdup(key), g_strdup(value.c_str()));
  }
  GHashTable* get() const { return table_.get(); }

 private:
  struct Unref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
  };
  std::unique_ptr<GHashTable, Unref> table_{
      g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)};
};

// The items a search found, each with its reference.
struct ItemList {
  struct Free {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
  };
  std::unique_ptr<GList, Free> owner;
  GList* items() const { return owner.get(); }
};

class SecretServiceBackend final : public CredentialBackend {
 public:
  CredentialResult<std::vector<std::uint8_t>> read(const std::string& target_name) override {
    ItemList found;
    if (auto status = search(target_name, SECRET_SEARCH_LOAD_SECRETS, found, "reading"); !status) {
      return status.error();
    }
    if (found.items() == nullptr) return no_entry_error();
    SecretItem* chosen = SECRET_ITEM(found.items()->data);
    for (GList* node = found.items(); node != nullptr; node = node->next) {
      if (is_own(SECRET_ITEM(node->data))) {
        chosen = SECRET_ITEM(node->data);
        break;
      }
    }
    g_autoptr(SecretValue) value = secret_item_get_secret(chosen);
    if (value == nullptr) {
      return CredentialError{CredentialErrorKind::no_access,
                             "The keyring holding the credential is locked"};
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::vector<std::uint8_t> blob(reinterpret_cast<const std::uint8_t*>(bytes),
                                   reinterpret_cast<const std::uint8_t*>(bytes) + length);
    return blob;
  }

  CredentialStatus write(const GenericCredential& credential) override {
    g_autoptr(SecretService) service = nullptr;
    if (auto status = connect(service, "writing"); !status) return status;
    Hash attributes;
    attributes.set("target", credential.target_name);
    attributes.set("user", credential.user_name);
    attributes.set("comment", credential.comment);
    g_autoptr(SecretValue) value =
        secret_value_new(reinterpret_cast<const gchar*>(credential.blob.data()),
                         static_cast<gssize>(credential.blob.size()), "application/octet-stream");
    g_autoptr(GError) error = nullptr;
    // Replaces our own item with the same attributes.
    if (!secret_service_store_sync(service, own_schema(), attributes.get(),
                                   SECRET_COLLECTION_DEFAULT, credential.target_name.c_str(), value,
                                   nullptr, &error)) {
      return error_from(error, "writing");
    }

    // Other items under the same target name (another program's, or ours with
    // an older user name or comment) are replaced by the one just stored.
    ItemList found;
    if (auto status = search(credential.target_name, SECRET_SEARCH_NONE, found, "writing");
        !status) {
      return status;
    }
    for (GList* node = found.items(); node != nullptr; node = node->next) {
      SecretItem* item = SECRET_ITEM(node->data);
      if (is_own(item) && same_attributes(item, credential)) continue;
      if (!secret_item_delete_sync(item, nullptr, &error)) return error_from(error, "writing");
    }
    return {};
  }

  CredentialStatus remove(const std::string& target_name) override {
    ItemList found;
    if (auto status = search(target_name, SECRET_SEARCH_NONE, found, "deleting"); !status) {
      return status;
    }
    if (found.items() == nullptr) return no_entry_error();
    for (GList* node = found.items(); node != nullptr; node = node->next) {
      g_autoptr(GError) error = nullptr;
      if (!secret_item_delete_sync(SECRET_ITEM(node->data), nullptr, &error)) {
        return error_from(error, "deleting");
      }
    }
    return {};
  }

 private:
  // On success `service` holds one reference, for the caller to release.
  static CredentialStatus connect(SecretService*& service, const std::string& doing) {
    g_autoptr(GError) error = nullptr;
    service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (service == nullptr) return error_from(error, doing);
    return {};
  }

  static CredentialStatus search(const std::string& target_name, SecretSearchFlags flags,
                                 ItemList& found, const std::string& doing) {
    g_autoptr(SecretService) service = nullptr;
    if (auto status = connect(service, doing); !status) return status;
    Hash attributes;
    attributes.set("target", target_name);
    g_autoptr(GError) error = nullptr;
    found.owner.reset(secret_service_search_sync(
        service, any_schema(), attributes.get(),
        static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_ALL), nullptr, &error));
    if (error != nullptr) return error_from(error, doing);
    return {};
  }

  static std::string attribute(GHashTable* attributes, const char* key) {
    auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, key));
    return value != nullptr ? value : "";
  }

  static bool is_own(SecretItem* item) {
    g_autoptr(GHashTable) attributes = secret_item_get_attributes(item);
    return attribute(attributes, "xdg:schema") == kSchemaName;
  }

  static bool same_attributes(SecretItem* item, const GenericCredential& credential) {
    g_autoptr(GHashTable) attributes = secret_item_get_attributes(item);
    return attribute(attributes, "user") == credential.user_name &&
           attribute(attributes, "comment") == credential.comment;
  }
};

}  // namespace

std::shared_ptr<CredentialBackend> system_credential_backend() {
  static const auto backend = std::make_shared<SecretServiceBackend>();
  return backend;
}

}  // namespace vemra::os
