object FrmMain: TFrmMain
  Left = 233
  Top = 121
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'ZQV Brantel 1.1'
  ClientHeight = 314
  ClientWidth = 477
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -10
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  ShowHint = True
  PixelsPerInch = 96
  TextHeight = 13
  object Bevel: TBevel
    Left = 11
    Top = 10
    Width = 455
    Height = 293
    Shape = bsFrame
  end
  object LblFileName: TLabel
    Left = 25
    Top = 24
    Width = 287
    Height = 13
    AutoSize = False
    Caption = 'Files to convert:'
  end
  object LblDirectories: TLabel
    Left = 25
    Top = 66
    Width = 133
    Height = 13
    AutoSize = False
    Caption = '&Directories:'
    FocusControl = LbxDirectories
  end
  object LblFiles: TLabel
    Left = 173
    Top = 66
    Width = 139
    Height = 13
    AutoSize = False
    Caption = '&Files:'
    FocusControl = LbxFiles
  end
  object LblDrives: TLabel
    Left = 25
    Top = 250
    Width = 133
    Height = 13
    AutoSize = False
    Caption = 'D&rives:'
    FocusControl = CbxDrives
  end
  object LblFileTypes: TLabel
    Left = 173
    Top = 250
    Width = 139
    Height = 13
    AutoSize = False
    Caption = 'File &types:'
    FocusControl = FilterComboBox
  end
  object FileNameEdit: TEdit
    Left = 25
    Top = 39
    Width = 287
    Height = 21
    TabStop = False
    Color = clBtnFace
    ReadOnly = True
    TabOrder = 0
  end
  object LbxDirectories: TDirectoryListBox
    Left = 25
    Top = 83
    Width = 135
    Height = 160
    Hint = 'Select directory'
    FileList = LbxFiles
    ItemHeight = 16
    TabOrder = 1
    OnDblClick = LbxDirectoriesDblClick
  end
  object LbxFiles: TFileListBox
    Left = 173
    Top = 83
    Width = 139
    Height = 160
    Hint = 'Select several files to convert'
    ItemHeight = 16
    MultiSelect = True
    ShowGlyphs = True
    TabOrder = 2
    OnClick = LbxFilesClick
    OnDblClick = LbxFilesDblClick
  end
  object CbxDrives: TDriveComboBox
    Left = 25
    Top = 266
    Width = 135
    Height = 19
    Hint = 'Select drive'
    DirList = LbxDirectories
    TabOrder = 3
  end
  object FilterComboBox: TFilterComboBox
    Left = 173
    Top = 266
    Width = 139
    Height = 21
    Hint = 'Select file type'
    FileList = LbxFiles
    Filter = 
      'All files (*.*)|*.*|All Delphi files|*.dpr;*.pas;*.inc|Pascal files (*.PAS)|*.pas|' +
      'All C++ files|*.c;*.cpp;*.h;*.hpp|C++ files (*.CPP)|*.cpp|C files (*.C)|*.c|' +
      'C++ header files (*.HPP)|*.hpp|C header files (*.H)|*.h|Text files (*.TXT)|*.txt'
    TabOrder = 4
  end
  object GrpConfirm: TGroupBox
    Left = 324
    Top = 104
    Width = 127
    Height = 86
    Caption = 'Confirmation:'
    TabOrder = 6
    object OptForAll: TRadioButton
      Left = 16
      Top = 20
      Width = 82
      Height = 14
      Caption = 'For A&ll'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object OptForEach: TRadioButton
      Left = 16
      Top = 41
      Width = 82
      Height = 13
      Caption = 'For &Each'
      TabOrder = 1
    end
    object OptNo: TRadioButton
      Left = 16
      Top = 61
      Width = 82
      Height = 14
      Caption = 'N&o'
      TabOrder = 2
    end
  end
  object GrpCharSet: TGroupBox
    Left = 324
    Top = 24
    Width = 127
    Height = 71
    Caption = 'Character set:'
    TabOrder = 5
    object OptAnsiOem: TRadioButton
      Left = 15
      Top = 22
      Width = 91
      Height = 13
      Caption = 'Ansi To Oe&m'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object OptOemAnsi: TRadioButton
      Left = 15
      Top = 44
      Width = 91
      Height = 14
      Caption = 'Oem To &Ansi'
      TabOrder = 1
    end
  end
  object BtnConvert: TCorelButton
    Left = 340
    Top = 204
    Width = 100
    Height = 23
    Caption = 'Con&vert'
    TabOrder = 7
    OnClick = BtnConvertClick
  end
  object BtnAbout: TCorelButton
    Left = 340
    Top = 234
    Width = 100
    Height = 23
    Caption = 'About'
    TabOrder = 8
    OnClick = BtnAboutClick
  end
  object BtnClose: TCorelButton
    Left = 340
    Top = 264
    Width = 100
    Height = 23
    Caption = 'Close'
    TabOrder = 9
    OnClick = BtnCloseClick
  end
end
