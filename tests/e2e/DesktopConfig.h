#pragma once

// The files a test desktop's session bus and fcitx5 start from, shared by the X and Wayland
// sessions.
namespace DesktopConfig {

// No service directories: nothing is activated behind the test's back, outside its groups.
inline constexpr char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Anthy behind the plain keyboard, switched on in every new input field, as a Japanese
// user sets it up.
inline constexpr char fcitxProfile[] = R"([Groups/0]
Name=Default
Default Layout=us
DefaultIM=anthy

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=anthy
Layout=

[GroupOrder]
0=Default
)";

inline constexpr char fcitxConfig[] = R"([Behavior]
ActiveByDefault=True
ShareInputState=No
)";

} // namespace DesktopConfig
