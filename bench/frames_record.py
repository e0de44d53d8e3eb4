"""Reading frame lists: plotter-sim's --frames record ("12.345 41 5A ...  #
what", milliseconds since its start) and the plotter's --trace ("tick > 41
5A ...  # what" for a frame sent)."""

FRAME_BYTES = 15


class Frame:
    def __init__(self, time_s, data):
        self.time_s = time_s  # when its last byte counts as received
        self.data = data

    @property
    def command(self):
        return chr(self.data[2])

    def is_motion(self):
        return "1" <= self.command <= "6"

    def is_free(self):
        return self.command == "7"

    def is_start(self):
        return self.command == "0" and self.data[3] == 1

    def is_stop(self):
        return self.command == "0" and self.data[3] == 0


def _hex_bytes(words):
    data = bytes(int(w, 16) for w in words)
    if len(data) != FRAME_BYTES:
        raise ValueError(f"a frame of {len(data)} bytes: {' '.join(words)}")
    return data


def read_sim_frames(path):
    frames = []
    with open(path) as record:
        for line in record:
            words = line.split("#")[0].split()
            if words:
                frames.append(Frame(float(words[0]) / 1000, _hex_bytes(words[1:])))
    return frames


def read_trace_frames(path):
    """The frames the program sent, as bytes, in order."""
    sent = []
    with open(path) as trace:
        for line in trace:
            words = line.split("#")[0].split()
            if len(words) > 2 and words[1] == ">":
                sent.append(_hex_bytes(words[2:]))
    return sent
