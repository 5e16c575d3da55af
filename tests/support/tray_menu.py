"""The application's tray icon, reached as a desktop's tray host reaches it."""

import re

from waiting import wait_until


class TrayMenu:
    """The tray icon as a StatusNotifier host sees it over D-Bus: its menu (dbusmenu) and its
    activation, exported by the application under /org/ayatana/NotificationItem/<id>."""

    ITEM = "/org/ayatana/NotificationItem/velkora"

    def __init__(self, run, pid: int):
        """`run(*command, check=True)` runs a command on the session's bus and returns its output."""
        self.run = run
        self.name = wait_until(lambda: self._bus_name_of(pid), "the application on the session bus")

    def _gdbus(self, *args, dest="org.freedesktop.DBus", path="/org/freedesktop/DBus", check=True):
        # Other connections of the process may never answer: keep the wait short. "--" lets
        # arguments such as -1 through.
        return self.run("gdbus", "call", "--session", "--timeout", "3", "--dest", dest,
                        "--object-path", path, "--method", args[0], "--", *args[1:], check=check)

    def _bus_name_of(self, pid):
        names = re.findall(r"'(:[0-9.]+)'", self._gdbus("org.freedesktop.DBus.ListNames"))
        for name in names:
            owner = self._gdbus("org.freedesktop.DBus.GetConnectionUnixProcessID", name, check=False)
            if re.search(rf"\buint32 {pid}\b", owner) and self._exports_menu(name):
                return name
        return None

    def _exports_menu(self, name):
        try:
            return bool(self.entries(name))
        except AssertionError:
            return False

    def entries(self, name=None):
        """{text: dbusmenu id} of the menu's entries, in order."""
        layout = self._gdbus("com.canonical.dbusmenu.GetLayout", "0", "-1", "[]",
                             dest=name or self.name, path=self.ITEM + "/Menu")
        return {label: int(item) for item, label in re.findall(r"\((\d+), \{[^}]*'label': <'([^']*)'>", layout)}

    def choose(self, text):
        """Clicks the menu entry `text`, as the tray host does when the user picks it."""
        item = self.entries()[text]
        self._gdbus("com.canonical.dbusmenu.Event", str(item), "clicked", "<0>", "0",
                    dest=self.name, path=self.ITEM + "/Menu")

    def click(self, method="Activate"):
        """A click on the icon as the host reports it: "Activate" (primary) or "SecondaryActivate"
        (middle). The indicator library itself answers Activate with an error, which hosts ignore;
        the application acts on the call all the same."""
        self._gdbus(f"org.kde.StatusNotifierItem.{method}", "0", "0", dest=self.name, path=self.ITEM, check=False)
