#!/usr/bin/python3
"""A session through the accessibility bus (AT-SPI), seen as a screen reader
sees the program: the names, roles, relations and states of the main
window's controls, then a backup, a restore and an operator's network
settings done with the bus's own press actions and the keyboard, every
message box met as an alert and answered through the bus.

Run inside a display and a session bus:
  xvfb-run -a dbus-run-session -- /usr/bin/python3 atspi_session.py \
      --program KelvoAssistant --handheld handheld --strings program.strings
Exit codes: 0 passed, 1 failed, 77 skipped (the accessibility bus cannot
start on this machine). A missing python3-pyatspi is a failure, not a skip:
the test packages bring it.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
# Below ctest's own timeout, so that a session stuck in a bus call still
# ends here and its children are stopped.
WHOLE_SESSION_SECONDS = 100


class Failure(Exception):
    pass


class OutOfTime(BaseException):
    """Not an Exception, so that wait_for's polling does not swallow it."""


def give_up(_signum, _frame):
    raise OutOfTime(f"the session took longer than {WHOLE_SESSION_SECONDS} s")


def accessibility_bus_error():
    """Why the session bus cannot hand out the accessibility bus, or None.
    Asking for its address is what starts it."""
    from gi.repository import Gio, GLib
    try:
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 20000, None)
    except GLib.Error as error:
        return error.message
    return None if reply.unpack()[0] else "it has no address"


def expect(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(condition, what, seconds=30.0):
    """Polls until condition() gives something true; generous, it only
    bounds a session that would otherwise hang."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            value = condition()
        except Exception:  # the tree changes under us while windows come and go
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise Failure("gave up waiting for " + what)


def read_strings(path):
    """The program's string table: id, name, "text" per line, C-style escapes;
    each text by its id and by its name."""
    texts = {}
    line_re = re.compile(r'^(\d+)\s+(?:([A-Za-z][A-Za-z0-9]*)\s+)?"(.*)"\s*$')
    with open(path, encoding="utf-8") as table:
        for line in table:
            match = line_re.match(line.rstrip("\n"))
            if match:
                text = match.group(3)
                text = text.replace('\\"', '"').replace("\\n", "\n").replace("\\t", "\t")
                texts[int(match.group(1))] = text.replace("\\\\", "\\")
                if match.group(2):
                    texts[match.group(2)] = texts[int(match.group(1))]
    return texts


class Reader:
    """What a screen reader does with the program's accessible tree."""

    def __init__(self, pyatspi):
        self.at = pyatspi

    def app(self, name):
        for app in self.at.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        return None

    def walk(self, node, depth=0):
        if node is None or depth > 8:
            return
        yield node
        for i in range(node.childCount):
            yield from self.walk(node.getChildAtIndex(i), depth + 1)

    def find(self, root, role, name):
        for node in self.walk(root):
            if node.getRoleName() == role and node.name == name and self.showing(node):
                return node
        return None

    def showing(self, node):
        return node.getState().contains(self.at.STATE_SHOWING)

    def has(self, node, state):
        return node.getState().contains(state)

    def claiming(self, root, state):
        """The showing nodes under root that claim the state."""
        return [node for node in self.walk(root) if self.showing(node) and self.has(node, state)]

    def window(self, app, role, name):
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and child.getRoleName() == role and child.name == name:
                return child
        return None

    def press(self, node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        expect("Press" in names, f"{node.name!r} offers no press action: {names}")
        action.doAction(names.index("Press"))

    def key(self, keysym):
        self.at.Registry.generateKeyboardEvent(keysym, None, self.at.KEY_SYM)
        time.sleep(0.05)

    def related(self, node, relation):
        targets = []
        for rel in node.getRelationSet():
            if rel.getRelationType() == relation:
                targets += [rel.getTarget(i) for i in range(rel.getNTargets())]
        return targets


KEY_TAB, KEY_HOME, KEY_DOWN, KEY_SPACE = 0xFF09, 0xFF50, 0xFF54, 0x20


def describe_desktop(pyatspi):
    """What the bus showed when the session failed, to tell why."""
    try:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None:
                continue
            windows = [f"{w.getRoleName()} {w.name!r}" for w in app if w is not None]
            print(f"  on the bus: {app.name!r}: {', '.join(windows) or 'no windows'}")
    except Exception as error:  # the bus itself may be what failed
        print("  the bus could not be read:", error)


def handheld(program, *args):
    return subprocess.run([program, *args], check=True, capture_output=True, text=True).stdout


def session(reader, args, texts, phone, program):
    at = reader.at
    T = texts.get
    app = wait_for(lambda: reader.app("KelvoAssistant"), "the program on the bus")
    main = wait_for(lambda: reader.window(app, "dialog", T(512)), "the main window")

    # What the backup page says about itself.
    backup_page = reader.find(main, "push button", T(528))
    restore_page = reader.find(main, "push button", T(529))
    network_page = reader.find(main, "push button", T(530))
    expect(backup_page and restore_page and network_page, "the three page buttons")
    expect(reader.has(backup_page, at.STATE_CHECKED), "the current page button is checked")
    expect(not reader.has(restore_page, at.STATE_CHECKED), "another page button is checked")
    for label_id in (547, 546):
        edit = reader.find(main, "text", T(label_id))
        expect(edit is not None, f"an edit named {T(label_id)!r}")
        labels = reader.related(edit, at.RELATION_LABELLED_BY)
        expect([l.name for l in labels] == [T(label_id)], f"edit {T(label_id)!r} labelled by its label")
    # The location edit shows a long path shortened; a screen reader reads it whole.
    location = reader.find(main, "text", T(546)).queryText()
    expect(location.getText(0, -1) == args.data_folder,
           f"the location read whole: {location.getText(0, -1)!r}")
    for check_id in (550, 549):
        expect(reader.find(main, "check box", T(check_id)), f"check box {T(check_id)!r}")
    for caption_id in ("CloseButton", "MinimiseButton"):
        expect(reader.find(main, "push button", T(caption_id)), f"caption button {T(caption_id)!r}")

    def alert(caption_id):
        return wait_for(lambda: reader.window(app, "alert", T(caption_id)), f"the alert {T(caption_id)!r}")

    def answer(box, button_id):
        reader.press(reader.find(box, "push button", T(button_id)))
        wait_for(lambda: reader.window(app, "alert", box.name) is None, f"{box.name!r} to close")

    # Backup.
    reader.press(reader.find(main, "push button", T(544)))
    done = alert(554)
    expect(reader.find(done, "image", T("InformationPicture")), "the notice's picture is named Information")
    answer(done, 533)
    handheld(args.handheld, "contacts", phone, "clear")

    # Restore of that backup: the list names it and has it chosen.
    reader.press(restore_page)
    wait_for(lambda: reader.has(restore_page, at.STATE_CHECKED), "the restore page button checked")
    expect(not reader.has(backup_page, at.STATE_CHECKED), "the backup page button still checked")
    backups = reader.find(main, "list", T(578))
    expect(backups is not None and backups.childCount >= 1, "the list of backups, named")
    # The pages share one window: what the backup page holds is not shown,
    # and only the control with the keyboard claims the focus.
    hidden = [node.name for node in reader.claiming(main, at.STATE_SHOWING)
              if node.name in (T(550), T(549), T(544), T(545), T(547))]
    expect(not hidden, f"controls of the hidden backup page showing: {hidden}")
    focused = [f"{node.getRoleName()} {node.name!r}" for node in reader.claiming(main, at.STATE_FOCUSED)]
    expect(len(focused) <= 1, f"one control claims the focus, not {focused}")
    caption = reader.find(main, "label", T(578))
    expect(backups in reader.related(caption, at.RELATION_LABEL_FOR), "the caption labels the list")
    # What the chosen backup holds is read out under the list, and its
    # contacts are a button away.
    counts = re.compile(".*" + re.sub(r"%[1-9]", "[0-9.,  ]+", re.escape(T("ContentsCounts"))) + "$", re.S)
    details = [node for node in reader.walk(main) if node.getRoleName() == "label"
               and reader.showing(node) and counts.match(node.name or "")]
    expect(len(details) == 1, "the chosen backup's counts, read as a label")
    expect(reader.find(main, "push button", T("ShowContacts")) is not None, "Show Contacts..., named")
    reader.press(reader.find(main, "push button", T(576)))
    question = alert(581)
    read = [node.name for node in (question.getChildAtIndex(i) for i in range(question.childCount))
            if reader.showing(node) and node.getRoleName() in ("image", "label", "push button")]
    # The first line says what the handheld holds and what replaces it.
    named = re.compile("^" + re.sub(r"%[1-9]", ".+", re.escape(T("RestoreCountsQuestion")).replace("\\%", "%")) + "$")
    expect(len(read) >= 5 and read[0] == T("WarningPicture") and named.match(read[1])
           and read[2:5] == [T(582), T(576), T(534)],
           f"the question reads in the order it shows: {read}")
    answer(question, 576)
    answer(alert(585), 533)
    restored = handheld(args.handheld, "contacts", phone, "list", "--json")
    expect(restored.count('"texts"') > 0, "contacts came back")

    # Network settings: the keyboard ticks an operator in the tree.
    before = handheld(args.handheld, "net", phone)
    reader.press(network_page)
    wait_for(lambda: reader.has(network_page, at.STATE_CHECKED), "the network page button checked")
    tree = reader.find(main, "tree", T(609))
    expect(tree is not None, "the operator tree, named")
    hidden = [node.name for node in reader.claiming(main, at.STATE_SHOWING)
              if node.name in (T(578), T(576), T(577), T("ShowContacts"))]
    expect(not hidden, f"controls of the hidden restore page showing: {hidden}")
    # Operators are check boxes, ticked or not; only a country with
    # operators under it is expandable, and leaves claim no expanded state.
    operator = wait_for(lambda: reader.find(tree, "check box", T(704)), "the first operator, a check box")
    expect(not reader.has(operator, at.STATE_CHECKED), "an operator ticked before anything")
    rows = [tree.getChildAtIndex(i) for i in range(tree.childCount)]
    operators = [row for row in rows if row.getRoleName() == "check box"]
    countries = [row for row in rows if row.getRoleName() not in ("check box", "table column header")]
    expect(len(operators) >= 2 and countries, f"operators and countries in the tree: {len(rows)} rows")
    expect(not any(reader.has(row, at.STATE_EXPANDED) or reader.has(row, at.STATE_EXPANDABLE)
                   for row in operators), "an operator claims to be expandable or expanded")
    expect(all(reader.has(row, at.STATE_EXPANDABLE) and reader.has(row, at.STATE_EXPANDED)
               for row in countries), "a country with operators is expandable and expanded")
    if not reader.has(main, at.STATE_ACTIVE):
        # No window manager hands the window the keyboard: a click on an
        # empty part of the page does.
        box = main.queryComponent().getExtents(at.DESKTOP_COORDS)
        at.Registry.generateMouseEvent(box.x + 400, box.y + 465, "b1c")
        wait_for(lambda: reader.has(main, at.STATE_ACTIVE), "the main window active")

    def focus_in_tree():
        return reader.has(tree, at.STATE_FOCUSED) or any(
            reader.has(tree.getChildAtIndex(i), at.STATE_FOCUSED) for i in range(tree.childCount))

    for _ in range(20):
        if focus_in_tree():
            break
        reader.key(KEY_TAB)
    expect(focus_in_tree(), "Tab reaches the tree")
    reader.key(KEY_HOME)
    reader.key(KEY_DOWN)
    reader.key(KEY_SPACE)
    wait_for(lambda: reader.has(reader.find(tree, "check box", T(704)), at.STATE_CHECKED),
             "Space ticks the operator")
    # The tree has the keyboard and the operator is its focused row; nothing
    # else claims the focus, not even the restore list's chosen line.
    focused = [f"{node.getRoleName()} {node.name!r}" for node in reader.claiming(main, at.STATE_FOCUSED)
               if node != tree]
    expect(focused == [f"check box {T(704)!r}"], f"only the ticked operator claims the focus: {focused}")
    # The bus's own toggle unticks it again and ticks it back.
    toggle = operator.queryAction()
    names = [toggle.getName(i) for i in range(toggle.nActions)]
    expect("Toggle" in names, f"an operator offers no toggle action: {names}")
    toggle.doAction(names.index("Toggle"))
    wait_for(lambda: not reader.has(operator, at.STATE_CHECKED), "the toggle action unticks it")
    toggle.doAction(names.index("Toggle"))
    wait_for(lambda: reader.has(operator, at.STATE_CHECKED), "the toggle action ticks it")
    set_button = reader.find(main, "push button", T(608))
    wait_for(lambda: reader.has(set_button, at.STATE_ENABLED), "Set enabled")
    reader.press(set_button)
    answer(alert(611), 533)
    expect(handheld(args.handheld, "net", phone) != before, "the operator's settings arrived")

    # The caption's close button ends the program.
    reader.press(reader.find(main, "push button", T("CloseButton")))
    expect(program.wait(timeout=30) == 0, "the program ended through its close button")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--handheld", required=True)
    parser.add_argument("--strings", required=True)
    args = parser.parse_args()

    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi
    except (ImportError, ValueError) as error:
        print(f"FAILED: python3-pyatspi is needed ({error}); scripts/install-deps.sh test brings it")
        return 1
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("skipped: no session bus (run inside dbus-run-session)")
        return SKIP

    texts = read_strings(args.strings)
    root = tempfile.mkdtemp(prefix="kelvo-atspi-")
    env = dict(os.environ)
    for var, sub in (("HOME", ""), ("XDG_CONFIG_HOME", "/config"), ("XDG_DATA_HOME", "/data"),
                     ("XDG_RUNTIME_DIR", "/runtime")):
        os.makedirs(root + sub, mode=0o700, exist_ok=True)
        env[var] = root + sub
    env.update(KELVO_HANDHELD_SOCKET=root + "/handheld.sock", LANG="C.UTF-8", LANGUAGE="",
               LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    os.environ.update(env)
    # Deep enough that the location edit has to shorten it.
    env["XDG_DATA_HOME"] = root + "/data/" + "/".join(["a long folder name"] * 4)
    os.makedirs(env["XDG_DATA_HOME"], exist_ok=True)
    args.data_folder = env["XDG_DATA_HOME"] + "/Kelvo Assistant/"
    why = accessibility_bus_error()
    if why:
        shutil.rmtree(root, ignore_errors=True)
        print("skipped: the accessibility bus does not start:", why)
        return SKIP
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(WHOLE_SESSION_SECONDS)
    phone = root + "/phone"
    children = []
    try:
        handheld(args.handheld, "new", phone, "--demo")
        children.append(subprocess.Popen([args.handheld, "serve", phone, "--socket",
                                          env["KELVO_HANDHELD_SOCKET"]], env=env,
                                         start_new_session=True))
        wait_for(lambda: os.path.exists(env["KELVO_HANDHELD_SOCKET"]), "the handheld's socket")
        program = subprocess.Popen([args.program], env=env)
        children.append(program)
        session(Reader(pyatspi), args, texts, phone, program)
        print("passed")
        return 0
    except (Failure, OutOfTime) as failure:
        print("FAILED:", failure)
        describe_desktop(pyatspi)
        return 1
    finally:
        signal.alarm(0)
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    child.kill()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
