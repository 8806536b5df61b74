"""The exception a block of the model library raises."""


class BlockError(RuntimeError):
    """A block of the model library stopped the call with an error.

    ``str(error)`` is the whole text the ``varnholt`` program prints (where and
    when the run stopped); ``identifier`` is the library's message identifier
    ("Coder:MATLAB:svd_matrixWithNaNInf", empty when the error had none) and
    ``message`` its message. ``result`` holds the samples finished before the
    error, when the error stopped a simulation.
    """

    def __init__(self, text, identifier="", message=""):
        super().__init__(text)
        self.identifier = identifier
        self.message = message
        self.result = None

    def __reduce__(self):
        # Sent between Dask's processes by pickle, with its three parts and
        # the samples before it (a Result pickles).
        return (type(self), (str(self), self.identifier, self.message), {"result": self.result})
