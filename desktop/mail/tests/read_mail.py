# Reads one message from standard input with Python's own mail parser, as a mail program would,
# and writes what it understood as JSON: the header fields decoded, in order, and every part with
# its media type, file name and content (text as text, anything else in base64).
import base64
import email
import email.policy
import json
import sys

message = email.message_from_binary_file(sys.stdin.buffer, policy=email.policy.default)


def describe(part):
    entry = {
        "content_type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "transfer_encoding": part.get("Content-Transfer-Encoding"),
        "disposition": part.get_content_disposition(),
        "filename": part.get_filename(),
        "defects": [type(d).__name__ for d in part.defects],
    }
    if part.get_content_maintype() == "text":
        entry["text"] = part.get_content()
    else:
        entry["data"] = base64.b64encode(part.get_payload(decode=True)).decode()
    return entry


from_header = message["From"]
result = {
    "headers": [[name, str(value)] for name, value in message.items()],
    "from": {
        "display_name": from_header.addresses[0].display_name,
        "address": from_header.addresses[0].addr_spec,
    } if from_header is not None else None,
    "content_type": message.get_content_type(),
    "defects": [type(d).__name__ for d in message.defects],
    "parts": [describe(part) for part in message.iter_parts()] if message.is_multipart() else [],
}
json.dump(result, sys.stdout)
