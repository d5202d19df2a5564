"""Orca, the screen reader blind readers use, speaking into a log: a speech-dispatcher of the
test's own whose Spanish voice writes each text it is given to a file, and Orca on the private
session and accessibility buses (tests/support/with_atspi.sh) with a window manager on the
display, as a desktop has them."""
import os
import shutil
import subprocess
import tempfile

from atspi import application, wait_for


class Orca:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="orca-")
        self.log = os.path.join(self.folder, "spoken.log")
        conf = os.path.join(self.folder, "conf")
        os.makedirs(os.path.join(conf, "modules"))
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write('AddModule "registro" "sd_generic" "registro.conf"\nDefaultModule registro\n'
                    'DefaultLanguage "es"\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n')
        with open(os.path.join(conf, "modules", "registro.conf"), "w") as f:
            f.write("GenericExecuteSynth \"printf '%%s\\\\n' \\'$DATA\\' >> '%s'\"\n"
                    'GenericLanguage "es" "es" "utf-8"\nAddVoice "es" "MALE1" "es"\n' % self.log)
        socket = os.path.join(self.folder, "speechd.sock")
        self.env = dict(os.environ, SPEECHD_ADDRESS="unix_socket:" + socket,
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        XDG_DATA_HOME=os.path.join(self.folder, "data"))
        self.processes = []
        self._start(["speech-dispatcher", "--run-single", "--config-dir", conf, "--communication-method",
                     "unix_socket", "--socket-path", socket, "--pid-file", os.path.join(self.folder, "pid"),
                     "--log-dir", self.folder, "--timeout", "0"])
        if not wait_for(lambda: os.path.exists(socket), 20):
            raise RuntimeError("speech-dispatcher did not start")
        self._start(["openbox"])
        self._start(["orca", "--debug-file=" + os.path.join(self.folder, "orca.debug")])
        if not wait_for(lambda: application("orca"), 60):
            raise RuntimeError("orca never reached the accessibility bus")
        # Orca greets when it is ready to follow the desktop.
        if not wait_for(lambda: self.spoken(), 60):
            raise RuntimeError("orca said nothing at its start")

    def _start(self, command):
        self.processes.append(subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))

    def spoken(self):
        """Everything Orca has said, one text per line."""
        try:
            with open(self.log, "rb") as f:
                lines = f.read().split(b"\n")
        except FileNotFoundError:
            return []
        out = []
        for line in lines:
            # The voice's module passes on what it gets: UTF-8, or Latin-1 when it recodes for a
            # C locale.
            try:
                text = line.decode("utf-8")
            except UnicodeDecodeError:
                text = line.decode("latin-1")
            if text.strip():
                out.append(text.strip())
        return out

    def mark(self):
        return len(self.spoken())

    def said_since(self, mark, words, seconds=30):
        """Waits until Orca has said the words (in one text) after the mark; returns that text."""
        return wait_for(lambda: next((t for t in self.spoken()[mark:] if words in t), None), seconds)

    def heard_in_order(self, mark, phrases):
        """The first of the phrases not heard after the mark, each after the one before; None when
        all were."""
        said = self.spoken()[mark:]
        at = 0
        for words in phrases:
            at = next((i + 1 for i in range(at, len(said)) if words in said[i]), -1)
            if at < 0:
                return words
        return None

    def stop(self):
        for p in reversed(self.processes):
            p.terminate()
        for p in self.processes:
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.folder, ignore_errors=True)
