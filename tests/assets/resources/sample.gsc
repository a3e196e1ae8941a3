; A small scene used by the reader tests.
[MainScene]
Count=1

[MainScene1]
Type=TResource
Name=Things
Count=0
