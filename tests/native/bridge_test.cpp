#include "shell/core/bridge.h"

#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "app/startup.h"

namespace norvane::shell {
namespace {

// Records every command that reaches it, to prove what the bridge let through.
class RecordingPlugin : public Plugin {
 public:
  explicit RecordingPlugin(std::vector<std::string>& seen) : seen_(seen) {}
  std::string_view name() const override { return "dialog"; }
  bool handle(std::string_view command, const Payload&, const Respond& respond) override {
    seen_.emplace_back(command);
    respond(success(std::string("ran ") + std::string(command)));
    return true;
  }

 private:
  std::vector<std::string>& seen_;
};

struct BridgeFixture : ::testing::Test {
  BridgeFixture() {
    register_states(states, "/tmp/pending.md");
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<RecordingPlugin>(seen));
    bridge = std::make_unique<Bridge>(acl, states, dispatch_command, std::move(plugins));
  }

  CommandReply call(std::string_view name, const config::CallOrigin& origin) {
    const auto payload = Payload::from_json("{}").value();
    CommandReply answer{false, "(no answer)"};
    int answers = 0;
    bridge->call(name, payload, origin, [&](CommandReply reply) {
      answer = std::move(reply);
      ++answers;
    });
    EXPECT_EQ(answers, 1) << name;
    return answer;
  }

  config::AccessControlList acl = config::build_access_control_list();
  StateRegistry states;
  std::vector<std::string> seen;
  std::unique_ptr<Bridge> bridge;
};

const config::CallOrigin kAppPage{true, "main", "main"};
const config::CallOrigin kForeignPage{false, "main", "main"};
const config::CallOrigin kOtherWindow{true, "other", "other"};

TEST_F(BridgeFixture, RoutesEveryCallAndAnswersItOnce) {
  struct Case {
    std::string name;
    config::CallOrigin origin;
    bool ok;
    std::string json;
  };
  const Case cases[] = {
      {"get_pending_open_file", kAppPage, true, "\"/tmp/pending.md\""},
      {"plugin:dialog|open", kAppPage, true, "\"ran open\""},
      {"plugin:dialog|message", kAppPage, true, "\"ran message\""},
      {"import_docx", kAppPage, false, "\"Command import_docx not found\""},
      {"plugin:dialog|confirm", kAppPage, true, "\"ran confirm\""},
      {"plugin:dialog|confirm", kOtherWindow, false, "\"Command plugin:dialog|confirm not allowed by ACL\""},
      {"plugin:dialog|open", kOtherWindow, false, "\"Command plugin:dialog|open not allowed by ACL\""},
      {"read_file", kForeignPage, false, "\"Command read_file not allowed by ACL\""},
      {"plugin:window|title", kAppPage, false, "\"Command plugin:window|title not found\""},
  };
  for (const auto& c : cases) {
    const auto reply = call(c.name, c.origin);
    EXPECT_EQ(reply.ok, c.ok) << c.name;
    EXPECT_EQ(reply.json, c.json) << c.name;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"open", "message", "confirm"})) << "refused calls never reach the plugin";
}

TEST(ReplyEnvelope, WrapsValuesAndErrors) {
  EXPECT_EQ(reply_envelope({true, "null"}), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_envelope({false, "\"IO error: x\""}), R"({"ok":false,"error":"IO error: x"})");
}

}  // namespace
}  // namespace norvane::shell
